10 REM INPUT: prompts, several items, numbers and strings, a wrong number, LINE INPUT.
20 INPUT "NAME AND AGE";N$,A
30 PRINT N$;" IS";A
40 INPUT "TWO NUMBERS",X,Y
50 PRINT X+Y
60 INPUT Z
70 PRINT "Z";Z
80 LINE INPUT "A LINE: ";L$
90 PRINT L$
