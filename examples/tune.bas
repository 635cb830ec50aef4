10 REM A tune: SOUND plays tones (Hz) together in a sound set for some milliseconds;
20 REM SOUND tone, set, ms. A tone of 0 is a rest.
30 PRINT "Twinkle, twinkle, little star."
40 READ F,D
50 IF F<0 THEN 80
60 SOUND F,1,D
70 GOTO 40
80 SOUND 523,659,784,1,600
90 PRINT "The end."
100 DATA 523,300,523,300,784,300,784,300,880,300,880,300,784,600,0,100
110 DATA 698,300,698,300,659,300,659,300,587,300,587,300,523,600,-1,0
