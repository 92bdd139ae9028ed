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
# to compile. The allowed edges between folders are listed in scripts/layers, the one list:
# scripts/check-layers checks the includes against it, and the configuration the links.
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

# norvane_check_edges: fails the configuration when a target of `folder` links a
# module of a folder that scripts/layers does not allow it to include, so that the
# includes (scripts/check-layers) and the links keep to the one list of edges.
function(norvane_check_edges target folder)
  file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/layers lines REGEX "^${folder}:")
  if(NOT lines)
    message(FATAL_ERROR "scripts/layers has no line for ${folder}/ (of ${target})")
  endif()
  string(REGEX REPLACE "^${folder}:[ ]*" "" allowed "${lines}")
  string(REGEX REPLACE "#.*" "" allowed "${allowed}")
  separate_arguments(allowed)
  foreach(dependency ${ARGN})
    get_property(dependency_folder GLOBAL PROPERTY NORVANE_FOLDER_${dependency})
    if(NOT dependency_folder OR dependency_folder STREQUAL folder)
      continue()  # a library from outside the tree, or the folder's own
    endif()
    if(NOT dependency_folder IN_LIST allowed)
      message(FATAL_ERROR "${target} (${folder}/) links ${dependency} (${dependency_folder}/), "
                          "an edge that scripts/layers does not allow")
    endif()
  endforeach()
endfunction()

function(norvane_module target)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC_HEADERS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY NORVANE_FOLDER_${target} ${folder})
  norvane_check_edges(${target} ${folder} ${M_DEPENDS} ${M_PRIVATE_DEPENDS})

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
  norvane_check_edges(${target} ${folder} ${P_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY NORVANE_PROGRAMS ${target})
  set(private_dir ${CMAKE_BINARY_DIR}/include/private/${target})
  get_filename_component(parent ${private_dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${private_dir}/${folder} SYMBOLIC)
  add_executable(${target} ${P_SOURCES})
  target_include_directories(${target} PRIVATE ${private_dir})
  target_link_libraries(${target} PRIVATE ${P_DEPENDS})
endfunction()
