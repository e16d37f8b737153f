; The console's installer. It puts PelorinConsole.exe into the Pelorin service's folder (where the service reads
; TulPaths.ini), for the current user and without administrator rights, and never writes or removes either
; settings file there. Built by installer/CMakeLists.txt:
;   makensis -DVERSION=1.2.3 -DSTAGE=<folder with the files> -DICON=<.ico> -DSIZE_KB=<size> -DOUTFILE=<setup.exe> PelorinConsole.nsi
; With -DSIGN=<installer/sign-file.sh> the uninstaller is signed as it is made, before it goes into the setup, and
; the setup when it is written.
Target amd64-unicode
SetCompressor /SOLID lzma
; The setup holds no file times of the build: the same files give the same setup whenever they were made.
SetDateSave off

!ifdef SIGN
  !uninstfinalize 'bash "${SIGN}" "%1" "%1"' = 0
  !finalize 'bash "${SIGN}" "%1" "%1"' = 0
!endif

!ifndef VERSION | STAGE | OUTFILE | SIZE_KB | ICON
  !error "VERSION, STAGE, ICON, SIZE_KB and OUTFILE must be defined"
!endif

!define PRODUCT "Tulvaro Pelorin Console"
!define PUBLISHER "Varnoska"
!define EXE "PelorinConsole.exe"
!define UNINSTALLER "PelorinConsole-uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TulvaroPelorinConsole"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; Error levels of a silent run, for the scripts that deploy it.
!define EXIT_NOT_WRITABLE 3
!define EXIT_CONSOLE_RUNS 4
!define EXIT_NEWER_INSTALLED 5
!define EXIT_NOT_REPLACED 6
!define EXIT_PACKAGE_INSTALLED 7
; Where the Windows Installer package remembers its folder: a machine that has the package is left to it.
!define PACKAGE_KEY "Software\Varnoska\Tulvaro Pelorin Console"

!include LogicLib.nsh
!include WinMessages.nsh
!include WordFunc.nsh
!include FileFunc.nsh
!include MUI2.nsh

Name "${PRODUCT} ${VERSION}"
Caption "${PRODUCT} ${VERSION} Setup"
UninstallCaption "${PRODUCT} ${VERSION} Uninstall"
OutFile "${OUTFILE}"
RequestExecutionLevel user
; Where the companion programs live by default; an earlier install's folder comes first.
InstallDir "$PROGRAMFILES32\Varnoska\Pelorin"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose the folder of the Pelorin service: the folder that holds its TulPaths.ini. The console reads and writes that file beside itself, and the service reads it there, so you need to be able to write to this folder."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Folder of the Pelorin service"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckChosenFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var Found

; True (1) in $0 when the current user can create files in $INSTDIR, or, while it does not exist yet, in the
; nearest folder above it that does.
Function CanWriteInstallFolder
  Push $1
  Push $2
  StrCpy $1 $INSTDIR
  ${DoUntil} ${FileExists} "$1\*.*"
    ; A file where a folder of the path should be: the folder can never be made.
    ${If} ${FileExists} "$1"
      StrCpy $0 0
      Goto done
    ${EndIf}
    StrCpy $2 $1
    ${GetParent} $1 $1
    ${If} $1 == $2
    ${OrIf} $1 == ""
      StrCpy $0 0
      Goto done
    ${EndIf}
  ${Loop}
  ClearErrors
  FileOpen $2 "$1\PelorinConsole-write-check.tmp" w
  ${If} ${Errors}
    StrCpy $0 0
  ${Else}
    FileClose $2
    Delete "$1\PelorinConsole-write-check.tmp"
    StrCpy $0 1
  ${EndIf}
done:
  Pop $2
  Pop $1
FunctionEnd

; The directory page lets the operator go on only into a folder that the console will be able to save into.
Function CheckChosenFolder
  Call CanWriteInstallFolder
  ${If} $0 == 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "You cannot write to$\r$\n$INSTDIR$\r$\n$\r$\nThe console saves TulPaths.ini in its own folder: there the save of $\"Otomatik Başlatma$\" would fail with $\"Unable to write to ...$\". Choose another folder, or have an administrator give you write access to this one first."
    Abort
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\TulPaths.ini"
    MessageBox MB_YESNO|MB_ICONQUESTION "$INSTDIR holds no TulPaths.ini. The service reads the console's settings from the console's folder only when it runs from the same folder.$\r$\n$\r$\nInstall here anyway?" IDYES installHere
    Abort
  installHere:
  ${EndIf}
FunctionEnd

; Asks a console that runs from $INSTDIR to close, as the operator's own close does (WM_CLOSE to its window, on
; which it says goodbye to the service), and waits until it has ended. When it does not end, the installer says
; so and waits for the operator; a silent run gives up with an error level and changes nothing.
!macro CLOSE_RUNNING_CONSOLE un
Function ${un}CloseRunningConsole
  StrCpy $Found 0
  StrCpy $1 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p r1, w "TfrmMainConsole", p 0) p .r1'
    ${If} $1 P= 0
      ${Break}
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p r1, *i .r2)'
    ; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x00101000, i 0, i r2) p .r3'
    ${If} $3 P<> 0
      StrCpy $4 ""
      System::Call 'kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r4, *i ${NSIS_MAX_STRLEN})'
      ; StrCmp compares without regard to case, as Windows paths do.
      ${If} $4 == "$INSTDIR\${EXE}"
        StrCpy $Found 1
        DetailPrint "Closing the running console ($4)"
        System::Call 'user32::PostMessageW(p r1, i ${WM_CLOSE}, p 0, p 0)'
        ${Do}
          System::Call 'kernel32::WaitForSingleObject(p r3, i 30000) i .r5'
          ${If} $5 == 0
            ${Break}
          ${EndIf}
          MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is still running from$\r$\n$INSTDIR$\r$\nand has not closed. Close it, then press Retry." /SD IDCANCEL IDRETRY waitAgain
          System::Call 'kernel32::CloseHandle(p r3)'
          SetErrorLevel ${EXIT_CONSOLE_RUNS}
          Quit
          waitAgain:
        ${Loop}
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_CONSOLE ""
!insertmacro CLOSE_RUNNING_CONSOLE "un."

Function .onInit
  ; NSIS takes /D= off $CMDLINE and, when that folder is not a usable path (a file where one of its folders should
  ; be), installs into the default folder without a word. A deployment script must not find the console elsewhere
  ; than it said: the process's own command line tells what was asked for.
  System::Call 'kernel32::GetCommandLineW() w .r0'
  ClearErrors
  ${WordFind} "$0" " /D=" "E+1}" $1
  ${IfNot} ${Errors}
  ${AndIf} $1 != $INSTDIR
  ${AndIf} $1 != "$INSTDIR\"
    ${If} ${Silent}
      SetErrorLevel ${EXIT_NOT_WRITABLE}
      Quit
    ${EndIf}
    MessageBox MB_OK|MB_ICONEXCLAMATION "The folder $1 cannot be used: a part of its path is a file. Choose the folder of the Pelorin service."
  ${EndIf}

  ; The package and this setup do not share a machine: each removes what the other put there.
  SetRegView 64
  ReadRegStr $0 HKLM "${PACKAGE_KEY}" "InstallDir"
  SetRegView lastused
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is installed for this machine by its Windows Installer package (PelorinConsole-<version>-x64.msi), in$\r$\n$0$\r$\n$\r$\nThis setup does not install over it, and nothing was changed. Upgrade it with a newer .msi, or remove the package first (Apps & features, or msiexec /x)." /SD IDOK
    SetErrorLevel ${EXIT_PACKAGE_INSTALLED}
    Quit
  ${EndIf}

  ; An older console is replaced; a newer one only when the operator says so (never in a silent run).
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} "$0" "${VERSION}" $1
    ${If} $1 == 1
      MessageBox MB_YESNO|MB_ICONQUESTION "${PRODUCT} $0 is installed, newer than this ${VERSION}. Replace it with ${VERSION}?" /SD IDNO IDYES replaceNewer
      SetErrorLevel ${EXIT_NEWER_INSTALLED}
      Quit
      replaceNewer:
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Console"
  ; A silent run has no directory page: the folder from its command line is checked here, before anything is copied.
  ${If} ${Silent}
    Call CanWriteInstallFolder
    ${If} $0 == 0
      DetailPrint "Cannot write to $INSTDIR"
      SetErrorLevel ${EXIT_NOT_WRITABLE}
      Quit
    ${EndIf}
  ${EndIf}
  Call CloseRunningConsole

  SetOutPath "$INSTDIR"
  ; The program is replaced in one step: the new .exe is unpacked beside the old one and moved over it, so that
  ; a failure leaves the old program whole.
  File "/oname=${EXE}.new" "${STAGE}/${EXE}"
  ; MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
  System::Call 'kernel32::MoveFileExW(w "$INSTDIR\${EXE}.new", w "$INSTDIR\${EXE}", i 9) i .r0 ? e'
  Pop $1
  ${If} $0 == 0
    Delete "$INSTDIR\${EXE}.new"
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR\${EXE} could not be replaced (system error $1). The program there is unchanged." /SD IDOK
    SetErrorLevel ${EXIT_NOT_REPLACED}
    Quit
  ${EndIf}
  File "${STAGE}/PelorinConsole.txt"
  File "${STAGE}/PelorinConsole-NOTICES.txt"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut starts the console in its own folder.
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as Apps & features shows it.
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Removes what the installer put there. TulPaths.ini (the service reads it) and PelorinConsole.ini stay, and so
; does the folder, which is the service's.
Section "Uninstall"
  Call un.CloseRunningConsole
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\${EXE}.new"
  Delete "$INSTDIR\PelorinConsole.txt"
  Delete "$INSTDIR\PelorinConsole-NOTICES.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
