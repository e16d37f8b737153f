# The Windows Installer package from a stage: wixl builds it from PelorinConsole.wxs, msibuild adds what wixl cannot
# say and sets the package code. The same stage, version and commit give the same bytes: the files go in with the
# commit's time (EPOCH), wixl runs on a clock stopped at that time (faketime), the product code is a name-based
# UUID of the version and the package code one of the version and the commit. With SIGN (the signing script) the
# package is signed once it is whole.
cmake_minimum_required(VERSION 3.25)
foreach(needed WIXL MSIBUILD FAKETIME SCRIPT VERSION COMMIT STAGE HELPER ICON EPOCH OUTFILE)
  if(NOT DEFINED ${needed})
    message(FATAL_ERROR "MakeMsi.cmake: ${needed} is not set")
  endif()
endforeach()

# The namespace of the package's name-based UUIDs; never change it, or every version's product code changes.
set(namespace D4A45319-C3F1-446D-A9CB-2AE2607C98EB)
string(UUID product_code NAMESPACE ${namespace} NAME "PelorinConsole product ${VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${namespace} NAME "PelorinConsole package ${VERSION} ${COMMIT}" TYPE SHA1 UPPER)

set(files ${OUTFILE}.files)
# Made and signed under its own name, then moved into place whole.
get_filename_component(name ${OUTFILE} NAME)
set(part ${files}/${name})
file(REMOVE_RECURSE ${files})
file(REMOVE ${OUTFILE})
file(MAKE_DIRECTORY ${files})
foreach(staged_name PelorinConsole.exe PelorinConsole.txt PelorinConsole-NOTICES.txt)
  file(COPY_FILE ${STAGE}/${staged_name} ${files}/${staged_name})
endforeach()
file(COPY_FILE ${HELPER} ${files}/CloseRunningConsole.exe)
file(COPY_FILE ${ICON} ${files}/PelorinConsole.ico)
# wixl takes the files by names relative to the source's folder only.
file(COPY_FILE ${SCRIPT} ${files}/PelorinConsole.wxs)
# The cabinet keeps each file's time.
file(GLOB staged ${files}/*)
execute_process(COMMAND touch -d @${EPOCH} ${staged} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d @${EPOCH} "+%Y-%m-%d %H:%M:%S" OUTPUT_VARIABLE clock
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ENV{TZ} UTC)

# A program on the stopped clock; each argument stays one, semicolons and all.
function(run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "")
  execute_process(COMMAND ${FAKETIME} -f ${clock} ${arg_UNPARSED_ARGUMENTS} RESULT_VARIABLE result OUTPUT_VARIABLE said
                  ERROR_VARIABLE said)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE ${files})
    message(FATAL_ERROR "${ARGV0} failed (${result}): ${said}")
  endif()
endfunction()

run(${WIXL} -a x64 -D Version=${VERSION} -D ProductCode=${product_code} -D Stage=. -D Helper=CloseRunningConsole.exe
    -D Icon=PelorinConsole.ico -o ${part} ${files}/PelorinConsole.wxs)

# Before the files are replaced or removed, a console that runs from them is closed (CloseRunningConsole.cpp): an
# executable from the Binary table (type 2), waited for, its exit code checked; not again in the removal of the
# older version that an upgrade makes.
# The setup program's uninstaller is looked for in PELORINSEARCHDIR (an AppSearch of a file in a folder).
# The program's own version (its VS_FIXEDFILEINFO) in the File table, which wixl leaves empty: Windows Installer
# replaces a program already in the folder (placed from the zip) only by a newer version, and an unversioned file
# never replaces a versioned one.
file(READ ${files}/PelorinConsole.exe exe_hex HEX)
# The record's signature and structure version; the resources come last in the file.
string(FIND "${exe_hex}" "bd04effe00000100" at REVERSE)
math(EXPR odd "${at} % 2")
if(at LESS 0 OR odd)
  message(FATAL_ERROR "${STAGE}/PelorinConsole.exe has no version record")
endif()
set(words "")
foreach(offset 16 24)
  math(EXPR word_at "${at} + ${offset}")
  string(SUBSTRING "${exe_hex}" ${word_at} 8 word)
  # Two little-endian 16-bit numbers, the high one first.
  foreach(half 4 0)
    string(SUBSTRING "${word}" ${half} 4 le)
    string(SUBSTRING "${le}" 2 2 high)
    string(SUBSTRING "${le}" 0 2 low)
    math(EXPR number "0x${high}${low}")
    list(APPEND words ${number})
  endforeach()
endforeach()
list(JOIN words "." exe_version)

set(queries
  "UPDATE `File` SET `Version` = '${exe_version}' WHERE `File` = 'PelorinConsole.exe'"
  "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('CloseRunningConsole', 2, 'CloseRunningConsole', '\"[INSTALLDIR]PelorinConsole.exe\" [UILevel]')"
  "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('CloseRunningConsole', 'NOT UPGRADINGPRODUCTCODE', 1002)"
  "CREATE TABLE `DrLocator` (`Signature_` CHAR(72) NOT NULL, `Parent` CHAR(72), `Path` CHAR(255), `Depth` SHORT PRIMARY KEY `Signature_`, `Parent`, `Path`)"
  "INSERT INTO `Signature` (`Signature`, `FileName`) VALUES ('SetupUninstaller', 'PelorinConsole-uninstall.exe')"
  "INSERT INTO `DrLocator` (`Signature_`, `Path`, `Depth`) VALUES ('SetupUninstaller', '[PELORINSEARCHDIR]', 0)"
  "INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('SETUPUNINSTALLER', 'SetupUninstaller')")
# One query a run: a query is one argument, its semicolons its own.
foreach(query IN LISTS queries)
  run(${MSIBUILD} ${part} -q "${query}")
endforeach()
# Properties that a per-machine install takes from the command line and from its searches.
run(${MSIBUILD} ${part} -q "UPDATE `Property` SET `Value` = 'INSTALLDIR;REMEMBEREDDIR;SETUPDIR;SETUPUNINSTALLER;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'")
run(${MSIBUILD} ${part} -s "Tulvaro Pelorin Console ${VERSION}" Varnoska "x64;1033" "{${package_code}}")

if(SIGN)
  execute_process(COMMAND bash ${SIGN} ${part} ${part} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE ${files})
    message(FATAL_ERROR "signing ${OUTFILE} failed")
  endif()
endif()
file(RENAME ${part} ${OUTFILE})
file(REMOVE_RECURSE ${files})
