10 REM data.dta, held open while a program runs, read like INPUT.
20 OPEN "DATA.DTA" FOR INPUT AS #1
30 INPUT #1, N$, V
40 LINE INPUT #1, L$
50 PRINT N$;V;L$;EOF(1)
60 CLOSE #1
