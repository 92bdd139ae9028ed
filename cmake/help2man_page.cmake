# Writes the manual page of a program from its --help and --version, at build time
# (see norvane_install.cmake):
#   cmake -DHELP2MAN=<help2man> -DPROGRAM=<program> -DSUMMARY=<one line>
#         [-DINCLUDE=<file.h2m>] -DOUTPUT=<page.1> -P help2man_page.cmake
set(include_option)
if(INCLUDE)
  set(include_option --include ${INCLUDE})
endif()
# The help is UTF-8 ("f · q"); without the locale help2man writes its bytes as "??".
execute_process(
  COMMAND ${HELP2MAN} --locale C.UTF-8 --no-info --section 1 --name "${SUMMARY}" ${include_option}
          --output ${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()

# The default thread count in --help is the building machine's; the page says what it is.
file(READ ${OUTPUT} page)
string(REGEX REPLACE "the cores: [0-9]+ here" "the machine's cores" page "${page}")
file(WRITE ${OUTPUT} "${page}")
