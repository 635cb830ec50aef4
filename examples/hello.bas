10 REM Hello: the first program. Every PRINT is written on the screen and spoken.
20 PRINT "Hello! What is your name";
30 INPUT N$
40 IF N$="" THEN N$="friend"
50 PRINT "Nice to meet you, ";N$;"."
60 FOR I=1 TO 3:PRINT I;:NEXT I
70 PRINT "... and that is all."
