; The Windows installer: a per-user install (no administrator prompt) into
; %LOCALAPPDATA%\Programs\LantoShut with a Start-menu entry and an
; uninstaller registered for this user. Made by scripts/build-windows.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DFILES=<files.nsh>
;            -DICON=<lantoshut.ico> -DOUTFILE=<setup.exe> lantoshut.nsi
; FILES is written by the build from the gathered folder: the macros
; InstallFiles and RemoveFiles name exactly the files the installer brings,
; so the uninstaller never removes anything else from the folder.

; A 64-bit installer for the 64-bit program.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!include "${FILES}"

!define PRODUCT "岚拓关机助手"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\LantoShut"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The value the program's start-with-Windows choice writes.
!define RUN_VALUE "LantoShut_2010"
; The program's settings, kept per user.
!define SETTINGS_KEY "Software\LantoShut"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\LantoShut"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "LantoShut"
VIAddVersionKey /LANG=2052 "LegalCopyright" "2026 The LantoShut developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\lantoshut.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "!${PRODUCT}" SecProgram
    SectionIn RO
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    !insertmacro InstallFiles
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\lantoshut.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "LantoShut"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lantoshut.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.!${PRODUCT}" UnSecProgram
    SectionIn RO
    SetShellVarContext current
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    !insertmacro RemoveFiles
    Delete "$INSTDIR\uninstall.exe"
    ; Only an empty folder goes: whatever else the user put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Not ticked unless the user ticks it: a silent uninstall keeps the settings
; unless it is given /REMOVESETTINGS.
Section /o "un.删除设置（定时、提醒、热键等）" UnSecSettings
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    ; What a save cut off by a kill left to undo belongs to the settings.
    DeleteRegKey HKCU "${SETTINGS_KEY} Batch"
SectionEnd

Function un.onInit
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/REMOVESETTINGS" $R1
    IfErrors keep
    !insertmacro SelectSection ${UnSecSettings}
    keep:
FunctionEnd
