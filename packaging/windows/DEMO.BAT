@echo off
rem The TALVERO demo: makes the record files of a small BBS in the DEMO
rem folder beside this file, runs talvero.exe there and shows both screens.
setlocal
set here=%~dp0
if not exist "%here%DEMO\CALLS.TXT" (
  echo DEMO\CALLS.TXT is missing: extract the whole zip, then run DEMO.BAT again.
  exit /b 1
)
cd /d "%here%DEMO"
if not exist txt mkdir txt
rem --force: a second run of the demo makes its own record files anew.
"%here%talvero-mkdemo.exe" --force CALLS.TXT .
if errorlevel 1 exit /b 1
copy /y "%here%talvero.exe" talvero.exe >nul
if errorlevel 1 exit /b 1
rem WELCOME1.ASC is written anew by every run that writes the screens, so
rem it tells whether this run wrote them.
if exist txt\WELCOME1.ASC del txt\WELCOME1.ASC
echo == Running talvero.exe in %CD%
talvero.exe
if errorlevel 1 goto no_screen
if not exist txt\WELCOME1.ASC goto no_screen
echo == The screens as a caller sees them
"%here%talvero-view.exe" txt\TODAYS.ASC txt\WELCOME1.ASC
echo == The demo BBS is in %CD%: run DEMO.BAT again for a second run of the day.
exit /b 0

:no_screen
echo == The run wrote no screen: its lines above tell why. The demo stops here.
exit /b 1
