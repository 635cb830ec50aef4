10 REM A keyword run together with a name that DEFSTR made a string: the keyword is read
20 DEFSTR F,I
30 FORN=1TO2:PRINTN;:NEXT:PRINT
40 IFN=3THENPRINT "THREE"
50 FORM="AS WRITTEN":PRINT FORM
