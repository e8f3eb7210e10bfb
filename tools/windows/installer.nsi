; The installer of Xe Lorvan for Windows, made by tools/windows/build:
;   makensis -INPUTCHARSET UTF8 -DVERSION=<x.y> -DSOURCE=<program folder> -DICON=<.ico> -DFILES=<delete list>
;            -DOUTFILE=<setup.exe> installer.nsi
; It installs for the current user, without administrator rights, into a folder the program can write its records
; into. An upgrade installs over the old version; the uninstaller removes the installed files one by one and
; never the records beside them.
; A 64-bit installer for the 64-bit program: it needs no 32-bit layer (WoW64, or Wine's wine32).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Xe Lorvan"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\XeLorvan"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the old version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1028 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1028 "FileDescription" "${PRODUCT} ${VERSION} 安裝程式"
VIAddVersionKey /LANG=1028 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1028 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1028 "LegalCopyright" "GPL-3.0-or-later"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "這個程式會把 ${PRODUCT} ${VERSION} 安裝到您的帳戶，不需要系統管理員權限。$\r$\n$\r$\n已經安裝過舊版時，新版會裝在同一個資料夾，您的支出記錄都會保留。$\r$\n$\r$\n按「下一步」繼續。"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\XeLorvan.exe"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "這會移除 ${PRODUCT} 的程式檔案。您的支出記錄不會刪除：每月的記錄檔、開支種類.txt、設定 和 備份 資料夾都會留在下面這個資料夾裡。"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "TradChinese"

Section "Install"
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File /r "${SOURCE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\XeLorvan.exe" "" "$INSTDIR\XeLorvan.exe" 0

  ; The entry in the system's list of installed programs, for this user.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\XeLorvan.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what the installer put there, by name: the records in the same folder stay.
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Removed only when nothing of the user's is left in it.
  RMDir "$INSTDIR"
  IfFileExists "$INSTDIR\*.*" 0 done
    DetailPrint "您的支出記錄保留在 $INSTDIR"
    MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} 的程式檔案已經移除。$\r$\n$\r$\n您的支出記錄（每月的記錄檔、開支種類.txt、設定 和 備份 資料夾）沒有刪除，仍在：$\r$\n$INSTDIR" /SD IDOK
  done:
SectionEnd
