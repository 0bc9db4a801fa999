@echo off
rem Randomizes zq.nes in this folder with a new seed from the clock and saves
rem the result beside it as zqr<seed>.nes. Share the seed shown to race the
rem same layout: "zidaza.exe <seed> s" in a command prompt gives the same.
cd /d "%~dp0"
zidaza.exe s
pause
