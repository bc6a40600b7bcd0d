@echo off
rem The TALVERO demo: makes the record files of a small BBS in the DEMO
rem folder beside this file, runs talvero.exe there and shows both screens.
setlocal
set here=%~dp0
if not exist "%here%DEMO\CALLS.TXT" (
  echo DEMO\CALLS.TXT is missing: unzip the whole zip, then run DEMO.BAT again.
  exit /b 1
)
cd /d "%here%DEMO"
if not exist txt mkdir txt
"%here%talvero-mkdemo.exe" CALLS.TXT .
if errorlevel 1 exit /b 1
copy /y "%here%talvero.exe" talvero.exe >nul
if errorlevel 1 exit /b 1
echo == Running talvero.exe in %CD%
talvero.exe
if errorlevel 1 exit /b 1
echo == The screens as a caller sees them
"%here%talvero-view.exe" txt\TODAYS.ASC txt\WELCOME1.ASC
echo == The demo BBS is in %CD%: run DEMO.BAT again for a second run of the day.
