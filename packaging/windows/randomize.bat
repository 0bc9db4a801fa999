@echo off
rem Randomizes zq.nes in this folder with a new seed from the clock and saves
rem the result beside it as zqr<seed>.nes. Share the seed shown to race the
rem same layout: "zidaza.exe <seed> s" in a command prompt gives the same.
rem Last comes the race line to post, which zidaza-spoiler.exe makes of the
rem seed shown.
cd /d "%~dp0"
set "zidaza_run=%TEMP%\zidaza-run-%RANDOM%%RANDOM%.txt"
zidaza.exe s >"%zidaza_run%"
set "zidaza_status=%errorlevel%"
type "%zidaza_run%"
set "zidaza_seed="
for /f "usebackq tokens=1-5" %%a in ("%zidaza_run%") do if "%%a %%b %%c %%d"=="Your seed number is:" set "zidaza_seed=%%e"
del "%zidaza_run%"
if "%zidaza_status%"=="0" if defined zidaza_seed (
  echo.
  echo The race line to post:
  zidaza-spoiler.exe %zidaza_seed% --race-line 2>nul
)
pause
