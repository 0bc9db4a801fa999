@echo off
rem As randomize.bat, with more upgrades: some missiles become random
rem upgrades. "zidaza.exe <seed> s u" in a command prompt gives the same.
cd /d "%~dp0"
zidaza.exe s u
pause
