# norvane_module: the library of one folder of the repository.
#
#   norvane_module(<target> SOURCES <.cpp ...> PUBLIC_HEADERS <header ...>
#                  [DEPENDS <target ...>] [PRIVATE_DEPENDS <target ...>])
#
# Called from the folder's CMakeLists.txt. The folder's own sources include any header of
# the folder by its repository path ("mp/internal/words.h"). Everyone else sees only the
# headers listed as PUBLIC_HEADERS (again by their repository path, "mp/mp_base.h"), and
# only when linking the target: they are reached through a directory of links in the build
# tree, so an include of another folder's internal header, or of a folder not linked, fails
# to compile. The allowed edges between folders are listed in scripts/layers.
# A fresh directory of links to the given headers of a folder, by repository path.
function(norvane_header_links dir folder)
  file(REMOVE_RECURSE ${dir})
  foreach(header ${ARGN})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/${header})
      message(FATAL_ERROR "header ${folder}/${header} does not exist")
    endif()
    get_filename_component(parent ${dir}/${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${dir}/${folder}/${header} SYMBOLIC)
  endforeach()
endfunction()

function(norvane_module target)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC_HEADERS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})

  # What the folder's own sources see: the whole folder.
  set(private_dir ${CMAKE_BINARY_DIR}/include/private/${target})
  get_filename_component(parent ${private_dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${private_dir}/${folder} SYMBOLIC)

  # What its users see: the public headers alone.
  set(public_dir ${CMAKE_BINARY_DIR}/include/public/${target})
  norvane_header_links(${public_dir} ${folder} ${M_PUBLIC_HEADERS})

  add_library(${target} STATIC ${M_SOURCES})
  target_include_directories(${target} PRIVATE ${private_dir} PUBLIC ${public_dir})
  target_link_libraries(${target} PUBLIC ${M_DEPENDS} PRIVATE ${M_PRIVATE_DEPENDS})
endfunction()

# norvane_program: an executable of one folder, whose sources include the folder's
# own headers by their repository path and see other folders only through the
# public headers of the targets it links.
#
#   norvane_program(<target> SOURCES <.cpp ...> [DEPENDS <target ...>])
function(norvane_program target)
  cmake_parse_arguments(P "" "" "SOURCES;DEPENDS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(private_dir ${CMAKE_BINARY_DIR}/include/private/${target})
  get_filename_component(parent ${private_dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${private_dir}/${folder} SYMBOLIC)
  add_executable(${target} ${P_SOURCES})
  target_include_directories(${target} PRIVATE ${private_dir})
  target_link_libraries(${target} PRIVATE ${P_DEPENDS})
endfunction()
