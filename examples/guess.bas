10 REM Guess the number: the computer thinks of a number from 1 to 100.
20 RANDOMIZE
30 N=INT(RND(1)*100)+1:T=0
40 PRINT "I am thinking of a number from 1 to 100."
50 INPUT "Your guess";G
60 T=T+1
70 IF G<N THEN PRINT "Too small.":GOTO 50
80 IF G>N THEN PRINT "Too big.":GOTO 50
90 BEEP
100 PRINT "Right! It was";N;"and you needed";T;"guesses."
