; SPDX-FileCopyrightText: 2026 The Abacore developers
; SPDX-License-Identifier: GPL-3.0-or-later

; The Windows installer of Abacore (Debian's nsis), made by tools/package.sh:
;   makensis -DVERSION=1.0 -DFILES=<folder> -DICON=<icon.ico> -DOUTFILE=<setup.exe> abacore.nsi
; FILES holds abacore.exe, README.txt and LICENSE.txt. The installer runs with the user's own
; rights: it installs for this user alone into %LOCALAPPDATA%\Programs\Abacore, puts Abacore
; into the Start menu, opens the calculator files (.85p, .85g, .85b, ...) with it and registers
; its uninstaller, all under HKEY_CURRENT_USER. /S installs without asking; /D=FOLDER (last)
; chooses another folder. The uninstaller removes what the installer wrote and leaves the
; user's own files (the ROM image, the state file) in the folder.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP "Abacore"
!define PROGID "Abacore.CalculatorFile"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Abacore"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\abacore.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "FileDescription" "${APP} ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "2026 The Abacore developers, GPL-3.0-or-later"

; The calculator files' extensions, the same as the Linux program's MIME type names.
!macro ForEachExtension MACRO
  !insertmacro ${MACRO} ".85b"
  !insertmacro ${MACRO} ".85c"
  !insertmacro ${MACRO} ".85d"
  !insertmacro ${MACRO} ".85e"
  !insertmacro ${MACRO} ".85g"
  !insertmacro ${MACRO} ".85i"
  !insertmacro ${MACRO} ".85k"
  !insertmacro ${MACRO} ".85l"
  !insertmacro ${MACRO} ".85m"
  !insertmacro ${MACRO} ".85n"
  !insertmacro ${MACRO} ".85p"
  !insertmacro ${MACRO} ".85r"
  !insertmacro ${MACRO} ".85s"
  !insertmacro ${MACRO} ".85v"
!macroend

!macro Associate EXTENSION
  WriteRegStr HKCU "Software\Classes\${EXTENSION}" "" "${PROGID}"
  WriteRegStr HKCU "Software\Classes\${EXTENSION}\OpenWithProgids" "${PROGID}" ""
!macroend

; An extension is given back only where it is still ours; another program's stays.
!macro Dissociate EXTENSION
  ReadRegStr $0 HKCU "Software\Classes\${EXTENSION}" ""
  StrCmp $0 "${PROGID}" 0 +2
    DeleteRegValue HKCU "Software\Classes\${EXTENSION}" ""
  DeleteRegValue HKCU "Software\Classes\${EXTENSION}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}"
!macroend

Section "Abacore"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${FILES}\abacore.exe"
  File "${FILES}\README.txt"
  File "${FILES}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Started from the Start menu, it runs in its folder, where it looks for Ti85rom.bin.
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\abacore.exe" "" "$INSTDIR\abacore.exe" 0

  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "TI-85 calculator file"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\abacore.exe,0"
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\abacore.exe" "%1"'
  !insertmacro ForEachExtension Associate

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Abacore developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\abacore.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; SHCNE_ASSOCCHANGED: Explorer reads the associations again.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\abacore.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only when empty: the user's ROM image and state file stay
  Delete "$SMPROGRAMS\${APP}.lnk"

  !insertmacro ForEachExtension Dissociate
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
