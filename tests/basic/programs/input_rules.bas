10 REM The run-time's own INPUT rules: items missing from the line are asked for again, the rest
20 REM of a line goes unused, and an empty line or a cancelled dialog keeps the variable.
30 INPUT A,B
40 PRINT A;B
50 INPUT "ONE",C
60 PRINT C
70 N$="KEPT":INPUT N$:PRINT N$
80 INPUT N$:PRINT N$
