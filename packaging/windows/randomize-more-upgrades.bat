@echo off
rem As randomize.bat, with more upgrades: some missiles become random
rem upgrades. "zidaza.exe <seed> s u" in a command prompt gives the same.
cd /d "%~dp0"
set "zidaza_run=%TEMP%\zidaza-run-%RANDOM%%RANDOM%.txt"
zidaza.exe s u >"%zidaza_run%"
set "zidaza_status=%errorlevel%"
type "%zidaza_run%"
set "zidaza_seed="
for /f "usebackq tokens=1-5" %%a in ("%zidaza_run%") do if "%%a %%b %%c %%d"=="Your seed number is:" set "zidaza_seed=%%e"
del "%zidaza_run%"
if "%zidaza_status%"=="0" if defined zidaza_seed (
  echo.
  echo The race line to post:
  zidaza-spoiler.exe %zidaza_seed% u --race-line 2>nul
)
pause
