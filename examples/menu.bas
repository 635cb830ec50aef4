10 REM A menu driven by single keys: INKEY$ gives the key pressed, or "" when there is none.
20 PRINT "Menu. 1 time, 2 a beep, 3 a click, q quits."
30 K$=INKEY$:IF K$="" THEN 30
40 IF K$="1" THEN PRINT "The time is ";LEFT$(TIME$,5):GOTO 30
50 IF K$="2" THEN BEEP:PRINT "Beep.":GOTO 30
60 IF K$="3" THEN CLICK 19:PRINT "Click.":GOTO 30
70 IF K$="q" THEN PRINT "Goodbye.":END
80 PRINT "The key ";K$;" does nothing. 1, 2, 3 or q.":GOTO 30
