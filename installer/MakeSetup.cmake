# makensis with the size that Apps & features shows (the .exe's, in KiB) worked out from the staged .exe; with
# SIGN (the signing script) the uninstaller and the setup are signed as makensis writes them.
cmake_minimum_required(VERSION 3.25)
set(sign "")
if(SIGN)
  set(sign -DSIGN=${SIGN})
endif()
file(SIZE ${STAGE}/PelorinConsole.exe bytes)
math(EXPR kib "(${bytes} + 1023) / 1024")
get_filename_component(folder ${OUTFILE} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(
  COMMAND ${MAKENSIS} -V2 -WX -DVERSION=${VERSION} -DSTAGE=${STAGE} -DICON=${ICON} -DSIZE_KB=${kib}
          -DOUTFILE=${OUTFILE} ${sign} ${SCRIPT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTFILE})
  message(FATAL_ERROR "makensis failed (${result})")
endif()
