; The Windows installer of TAVRO, built by scripts/package-windows.sh with Debian's NSIS:
;   makensis -DVERSION=1.03 -DSTAGE=<folder with the files> -DOUTFILE=<installer> tavro.nsi
; It installs for all users under Program Files, adds a Start-menu entry with the program's icon
; and an entry in Windows' list of installed programs, whose uninstaller removes all of it but the
; users' settings (%APPDATA%\TAVRO\tavro.ini, which the program keeps there when installed).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef STAGE
  !error "STAGE is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "TAVRO-${VERSION}-win64-setup.exe"
!endif

!define PRODUCT "TAVRO"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TAVRO"
; The program tells an installed copy by this file beside it.
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=0 "LegalCopyright" "TAVRO"

!define MUI_ICON "${STAGE}\tavro.ico"
!define MUI_UNICON "${STAGE}\tavro.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tavro.exe"
!define MUI_LANGDLL_ALLLANGUAGES

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one a silent install and a system without a choice get.
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString StartMenuName ${LANG_JAPANESE} "TAVRO"
LangString StartMenuName ${LANG_ENGLISH} "TAVRO"
LangString ReadmeName ${LANG_JAPANESE} "TAVRO お読みください"
LangString ReadmeName ${LANG_ENGLISH} "TAVRO read-me"

Function .onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Section "TAVRO" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\tavro.exe"
  File "${STAGE}\tavro-hamlog.exe"
  File "${STAGE}\tavro-kmwpc.exe"
  File "${STAGE}\tavro.ico"
  File "${STAGE}\README-ja.txt"
  File "${STAGE}\README-en.txt"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortCut "$SMPROGRAMS\$(StartMenuName).lnk" "$INSTDIR\tavro.exe" "" "$INSTDIR\tavro.ico" 0
  CreateShortCut "$SMPROGRAMS\$(ReadmeName).lnk" "$INSTDIR\README-ja.txt"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "TAVRO"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavro.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecMain} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Everything the installer put down goes; the users' settings in %APPDATA%\TAVRO stay, so a later
; install finds them again.
Section "Uninstall"
  Delete "$SMPROGRAMS\TAVRO.lnk"
  Delete "$SMPROGRAMS\TAVRO お読みください.lnk"
  Delete "$SMPROGRAMS\TAVRO read-me.lnk"
  Delete "$INSTDIR\tavro.exe"
  Delete "$INSTDIR\tavro-hamlog.exe"
  Delete "$INSTDIR\tavro-kmwpc.exe"
  Delete "$INSTDIR\tavro.ico"
  Delete "$INSTDIR\README-ja.txt"
  Delete "$INSTDIR\README-en.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
