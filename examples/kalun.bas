10 REM KALUN: a dice game for one person against the computer or for two people.
20 REM Every text is spoken; keys: ? codes, p rules, s moves so far, n new game, e save and end.
30 REM Pieces A1 B1 walk up from field 1, A2 B2 walk down from field 15.
40 REM DI the die, MV rounds, PH 0 no turn 1 player one 2 player two 3 against the computer 4 choosing.
50 RANDOMIZE
60 CLEAR
70 C=VAL(LEFT$(TIME$,2))
80 IF C>8 AND C<18 THEN PRINT "dobrý ďeň;" ELSE IF C>2 AND C<9 THEN PRINT "dobré ráno;" ELSE PRINT "dobrý večer;"
90 N1$=" ":N2$=" ":DI=3
100 GOSUB 3000
110 PRINT "hra kalun. keď chceš kódy napíš otazník."
120 IF PEEK(262)<>0 AND PEEK(262)<>48 THEN 200
130 CLICK 19:GOSUB 2000:GOTO 400
200 REM Resume a saved game.
210 GOSUB 5200
220 GOSUB 3100:PRINT "hra pokračuje ťahom číslo";MV;".":GOSUB 3100
230 IF PH=3 THEN PRINT "hráš proťi počitaču." ELSE PRINT "hrajú: ";N1$;" a ";N2$
240 IF PH=1 THEN 600 ELSE IF PH=2 THEN 700 ELSE IF PH=3 THEN 800
250 GOTO 1900
400 REM New game.
410 A1=1:A2=15:B1=1:B2=15:MV=0:PH=0
420 PRINT ";napíš kolkí hráči budú hrať.":CLICK 19
430 GOSUB 2000:IF K$="2" THEN 500
440 IF K$="1" THEN 800
450 GOTO 430
500 REM The names, each at most 7 letters.
510 PRINT "napíš meno hráča číslo 1 a stlač funkčnú klávesu číslo 8.":BEEP:PRINT ""
520 INPUT N1$:N1$=";"+N1$+", "
530 IF LEN(N1$)>10 THEN PRINT ";maximálňe 7 písmen. ešťe raz":GOTO 510
540 PRINT N1$
550 PRINT "hráča číslo 2.":BEEP:PRINT ""
560 INPUT N2$:N2$=";"+N2$+", "
570 IF LEN(N2$)>10 THEN PRINT ";maximálňe 7 písmen. ešťe raz napíš meno":GOTO 550
580 PRINT N2$
600 REM Round start with two players: player one.
610 MV=MV+1:TT$=N1$+"hraj!":PH=1:GOSUB 1000:SD=1:MO=1:GOTO 1200
700 REM Player two.
710 TT$=N2$+"hraj!":PH=2:GOSUB 1000:SD=2:MO=2:GOTO 1200
800 REM Round start against the computer: the person.
810 MV=MV+1:TT$=";hraj!":PH=3:GOSUB 1000:SD=1:MO=3:GOTO 1200
900 REM The computer's turn.
910 TH$="som":GOSUB 1100
920 GOSUB 4000
930 IF PI=1 THEN A2=TA ELSE B2=TB
940 MO=4:GOTO 1500
1000 REM The turn: rattle, who plays, the board, then keys until k throws.
1010 GOSUB 3000:PRINT TT$:GOSUB 2500
1020 IF MV<3 THEN PRINT ";hoď kocku."
1030 CLICK 19
1040 GOSUB 2000:IF K$="z" THEN GOSUB 2500:CLICK 19:GOTO 1040
1050 IF K$<>"k" THEN 1040
1060 TH$="si":GOSUB 1100
1070 IF MV<4 THEN PRINT ";ktorou figurkou chceš hrať?"
1080 CLICK 19:RETURN
1100 REM The throw.
1110 GOSUB 3300
1120 DI=INT(RND(1)*6)+1
1130 IF MV<5 THEN PRINT "hodil ";TH$;" číslo"
1140 PRINT DI:RETURN
1200 REM Choosing a piece: SD the side that moves, MO who moves (1 and 2 players, 3 person).
1210 PH=4:GOSUB 2000
1220 IF K$="z" THEN GOSUB 2500:GOSUB 3300:PRINT "hodil Si číslo";DI:PRINT TT$:CLICK 19:GOTO 1210
1230 IF K$<>"a" AND K$<>"b" THEN 1210
1240 IF SD=1 AND K$="a" THEN IF A2>2 THEN P=A1:Q=A2:GOSUB 6000:A1=X:GOTO 1500
1250 IF SD=1 AND K$="b" THEN IF B2>2 THEN P=B1:Q=B2:GOSUB 6000:B1=X:GOTO 1500
1260 IF SD=2 AND K$="a" THEN IF A1<14 THEN P=A2:Q=A1:GOSUB 6100:A2=X:GOTO 1500
1270 IF SD=2 AND K$="b" THEN IF B1<14 THEN P=B2:Q=B1:GOSUB 6100:B2=X:GOTO 1500
1280 FOR I=1 TO 4:SOUND 500,1000,1500,2000,1,100:NEXT I
1290 PRINT "to ňie je možné!":CLICK 19:GOTO 1210
1500 REM After a move: two locked pieces end the game.
1510 AL=(A1=1 AND A2=2):AH=(A1=14 AND A2=15):BL=(B1=1 AND B2=2):BH=(B1=14 AND B2=15)
1520 IF AL AND BL THEN IF MO<3 THEN TT$=N2$:GOTO 1700 ELSE TT$="som":GOTO 1750
1530 IF AH AND BH THEN IF MO<3 THEN TT$=N1$:GOTO 1700 ELSE TT$="si":GOTO 1750
1540 IF (AL AND BH) OR (AH AND BL) THEN 1800
1550 ON MO GOTO 700,600,900,800
1700 REM A player won.
1710 GOSUB 3400:PRINT "hra končí. ";TT$;" zvíťazil. bolo použitých";MV;"ťahov.":GOTO 1900
1750 GOSUB 3400:PRINT "hra končí. ";TT$;" víťaz. bolo použitých";MV;"ťahov.":GOTO 1900
1800 REM A draw.
1810 FOR R=1 TO 8:FOR H=200 TO 1400 STEP 100:SOUND H,3,15:NEXT H,R
1820 PRINT "hra končí remízou. bolo použitých";MV;"ťahov."
1900 REM Reset and save: a finished game leaves no game under way.
1910 CLEAR:N1$=" ":N2$=" "
1920 GOTO 5000
2000 REM The key routine: drop stale keys, tick until a key comes; s p ? are answered here.
2010 IF INKEY$<>"" THEN 2010
2020 CLICK 9:K$=INKEY$:IF K$="" THEN 2020
2030 IF K$="s" THEN GOSUB 3100:PRINT "počet spotrebovaných ťahov";MV:CLICK 19:GOTO 2020
2040 IF K$="n" THEN 400
2050 IF K$="p" THEN GOSUB 2200:GOTO 2020
2060 IF K$="?" THEN GOSUB 2300:GOTO 2020
2070 IF K$="e" AND PH>=0 AND PH<4 THEN 5000
2080 RETURN
2200 REM The rules, then the codes.
2210 SLEEP 900
2220 PRINT "boj o kalun je zábavná hra, v ktorej muože hrať jeden hráč s počitačom, alebo dvaja pomocou počitača proti sebe."
2230 GOSUB 3100:RESTORE 2260
2240 FOR L=1 TO 6:READ T$:PRINT T$:GOSUB 3100:NEXT L
2250 GOTO 2300
2260 DATA "hra sa odohráva na dvoch samostatných dráhach, ktoré majú 15 políčiek."
2261 DATA "každý hráč má dve figurky. figurku ,a, na prvej dráhe a figurku ,b, na druhej dráhe. na začiatku hry stoja na protilahlých koncoch dráh. figurky prvého hráča na čísle 1 a druhého hráča na čísle 15."
2262 DATA "pohyb figuriek na dráhach sa riadi číslami, ktoré sa získajú po hoďení kocky. aké číslo padňe, tolko krokou postúpi figurka. figurku, ktorá má postúpiť určí hráč sám."
2263 DATA "cielom hry je zatlačiť súperové figurky na kraj dráhy. znamená to, že figurky sa nevyhadzujú. keď sa stretnú v streďe dráhy figurka, ktorá je na ťahu pri počítaní krokov sa vracia speť."
2264 DATA "hra teda končí keď sa dve figurky ňemuožu pohnúť. keď sú obe rovnaké ich majiťel prehráva. v inom prípaďe je remíza."
2265 DATA "nakolko je celá hra náročná na čas, muožeťe ju po dokončení kola, teda pred hoďením kocky, prerušiť, napísaním písmena ,e, program uložiť na disk a hocikedy dohrať."
2300 REM The codes.
2310 SLEEP 900:PRINT "kódy;":GOSUB 3100:RESTORE 2330
2320 FOR L=1 TO 9:READ T$:PRINT T$:GOSUB 3100:NEXT L:RETURN
2330 DATA ",a,; pohyb figurky na prvej dráhe.",",b,; pohyb figurky na druhej dráhe.",",e,; ukončeňie hry."
2331 DATA ",k,; hod kockou.",",n,; nová hra, alebo začiatok hry.",",p,; pravidlá.",",s,; počet spotrebovaných ťahov."
2332 DATA ",z,; zopakuj údaje.",",otazník,; prehlad kódov."
2500 REM The board: a beep before a piece beyond the middle, the edge tone before a locked one.
2510 PRINT ";prvá dráha":X1=A1:X2=A2:GOSUB 2600
2520 SLEEP 800:PRINT "druhá dráha":X1=B1:X2=B2:GOSUB 2600:RETURN
2600 IF X2=2 THEN GOSUB 3200 ELSE IF X1>8 THEN BEEP
2610 PRINT X1
2620 IF X1=14 THEN GOSUB 3200 ELSE IF X2<8 THEN BEEP
2630 PRINT X2:RETURN
3000 REM The dice rattle: as many rounds as the last throw asks.
3010 FOR C=0 TO 3*DI:CLICK 9:CLICK 13:NEXT C:RETURN
3100 REM The jingle.
3110 SOUND 0,10,200:SOUND 700,1,70:SOUND 900,10,70:SOUND 1100,10,70:SOUND 0,10,200:RETURN
3200 REM The edge tone.
3210 SOUND 700,0,80:SOUND 1000,10,80:RETURN
3300 REM The throw sweep.
3310 FOR H=500 TO 1000 STEP 100:SOUND H,9,80:NEXT H:RETURN
3400 REM The fanfare.
3410 SOUND 1000,500,1,225:SOUND 1250,625,10,225:SOUND 1500,750,10,225:SOUND 2000,1000,10,760:RETURN
4000 REM The computer plays side 2: candidates TA TB (0: that piece may not move), its choice PI.
4010 TA=0:TB=0
4020 IF A1<14 THEN P=A2:Q=A1:GOSUB 6100:TA=X
4030 IF B1<14 THEN P=B2:Q=B1:GOSUB 6100:TB=X
4040 IF TA=0 THEN PI=2:RETURN
4050 IF TB=0 THEN PI=1:RETURN
4060 IF A2=2 OR TB=2 THEN PI=2:RETURN
4070 IF B2=2 OR TA=2 THEN PI=1:RETURN
4080 IF A2-A1<>1 OR B2-B1<>1 THEN 4110
4090 IF A2<B2 AND TB<12 THEN PI=2:RETURN
4100 IF B2<A2 AND TA<12 THEN PI=1:RETURN
4110 IF TA-A1=TB-B1 THEN 4150
4120 IF TA<A2 THEN PI=1:RETURN
4130 IF TB<B2 THEN PI=2:RETURN
4140 GOTO 4190
4150 IF A2-A1>B2-B1 THEN PI=1:RETURN
4160 IF A2-A1<B2-B1 THEN PI=2:RETURN
4170 IF A2>10 AND A2>B2 THEN PI=1:RETURN
4180 IF B2>10 AND B2>A2 THEN PI=2:RETURN
4190 IF TA<TB THEN PI=1 ELSE PI=2
4200 RETURN
5000 REM Save and end: the game in the memory image from address 262, then the closing sweep.
5010 POKE 262,48+PH:POKE 263,48+A1:POKE 264,48+A2:POKE 265,48+B1:POKE 266,48+B2
5020 AD=267:T$=STR$(MV):GOSUB 5100:AD=274:T$=N1$:GOSUB 5100:AD=285:T$=N2$:GOSUB 5100
5030 FOR H=3500 TO 50 STEP -50:SOUND H,3,25:NEXT H
5040 END
5100 POKE AD,48+LEN(T$):FOR I=1 TO LEN(T$):POKE AD+I,ASC(MID$(T$,I,1)):NEXT I:RETURN
5200 REM Read the saved game back; each text has at least one character.
5210 PH=PEEK(262)-48:A1=PEEK(263)-48:A2=PEEK(264)-48:B1=PEEK(265)-48:B2=PEEK(266)-48
5220 AD=267:GOSUB 5300:K$=T$:MV=VAL(K$)
5230 AD=274:GOSUB 5300:N1$=T$:AD=285:GOSUB 5300:N2$=T$:RETURN
5300 T$="":C=1
5310 T$=T$+CHR$(PEEK(AD+C)):C=C+1:IF PEEK(AD)-48>=C THEN 5310
5320 RETURN
6000 REM A side-1 piece at P walks DI fields up between field 1 and the opponent at Q, turning back at both ends.
6010 X=P+DI
6020 IF X>=Q THEN X=2*Q-X-2
6030 IF X>=1 THEN RETURN
6040 X=2-X:GOTO 6020
6100 REM A side-2 piece at P walks DI fields down between the opponent at Q and field 15.
6110 X=P-DI
6120 IF X<=Q THEN X=2*Q-X+2
6130 IF X<=15 THEN RETURN
6140 X=30-X:GOTO 6120
