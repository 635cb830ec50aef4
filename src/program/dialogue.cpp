/*
 * Holds the spoken texts of the dice game and hands out one shared, constant set of them. The
 * first call of dialogue() builds the set, converting each literal from UTF-8 to Windows-1250;
 * later calls return the same object.
 */
#include "program/dialogue.h"

#include "text/cp1250.h"

namespace tarvika {

namespace {

Dialogue buildDialogue()
{
    // Written here in UTF-8 for the reader; the game holds them in Windows-1250.
    const auto t = [](const char* utf8) { return utf8ToCp1250(utf8); };
    Dialogue d;
    d.greetingDay = t("dobrý ďeň;");
    d.greetingMorning = t("dobré ráno;");
    d.greetingEvening = t("dobrý večer;");
    d.title = t("hra kalun. keď chceš kódy napíš otazník.");
    d.movesUsed = t("počet spotrebovaných ťahov");
    d.rulesIntro = t("boj o kalun je zábavná hra, v ktorej muože hrať jeden hráč s počitačom, alebo dvaja pomocou "
                     "počitača proti sebe.");
    // The array has room for exactly six lines: a seventh does not compile, but a missing one
    // leaves an empty line that rules() would still print.
    d.rules = {
        t("hra sa odohráva na dvoch samostatných dráhach, ktoré majú 15 políčiek."),
        t("každý hráč má dve figurky. figurku ,a, na prvej dráhe a figurku ,b, na druhej dráhe. na začiatku hry "
          "stoja na protilahlých koncoch dráh. figurky prvého hráča na čísle 1 a druhého hráča na čísle 15."),
        t("pohyb figuriek na dráhach sa riadi číslami, ktoré sa získajú po hoďení kocky. aké číslo padňe, tolko "
          "krokou postúpi figurka. figurku, ktorá má postúpiť určí hráč sám."),
        t("cielom hry je zatlačiť súperové figurky na kraj dráhy. znamená to, že figurky sa nevyhadzujú. keď sa "
          "stretnú v streďe dráhy figurka, ktorá je na ťahu pri počítaní krokov sa vracia speť."),
        t("hra teda končí keď sa dve figurky ňemuožu pohnúť. keď sú obe rovnaké ich majiťel prehráva. v inom "
          "prípaďe je remíza."),
        t("nakolko je celá hra náročná na čas, muožeťe ju po dokončení kola, teda pred hoďením kocky, prerušiť, "
          "napísaním písmena ,e, program uložiť na disk a hocikedy dohrať."),
    };
    d.codesTitle = t("kódy;");
    d.codes = {
        t(",a,; pohyb figurky na prvej dráhe."),
        t(",b,; pohyb figurky na druhej dráhe."),
        t(",e,; ukončeňie hry."),
        t(",k,; hod kockou."),
        t(",n,; nová hra, alebo začiatok hry."),
        t(",p,; pravidlá."),
        t(",s,; počet spotrebovaných ťahov."),
        t(",z,; zopakuj údaje."),
        t(",otazník,; prehlad kódov."),
    };
    d.refused = t("to ňie je možné!");
    d.howManyPlayers = t(";napíš kolkí hráči budú hrať.");
    d.askName1 = t("napíš meno hráča číslo 1 a stlač funkčnú klávesu číslo 8.");
    // The 7 letters spoken here are the limit that kLongestStoredName sets in dice_game.cpp, so
    // the two change together.
    d.nameTooLong1 = t(";maximálňe 7 písmen. ešťe raz");
    d.askName2 = t("hráča číslo 2.");
    // Ends with "napíš meno" because askName() then repeats askName2, which holds just the rest of
    // the sentence.
    d.nameTooLong2 = t(";maximálňe 7 písmen. ešťe raz napíš meno");
    d.play = t("hraj!");
    d.playAgainstComputer = t(";hraj!");
    d.throwPrompt = t(";hoď kocku.");
    d.piecePrompt = t(";ktorou figurkou chceš hrať?");
    // Printed on one line with the thrower and the number text, so the spaces belong to the parts:
    // "hodil " + "si" + " číslo".
    d.threw = t("hodil ");
    d.number = t(" číslo");
    d.thrownByPerson = t("si");
    // This and thrownByPerson also name the winner against the computer: "hra končí. " + "som" + "
    // víťaz. ...".
    d.thrownByComputer = t("som");
    d.repeatedThrow = t("hodil Si číslo");
    d.track1 = t(";prvá dráha");
    d.track2 = t("druhá dráha");
    d.gameEnds = t("hra končí. ");
    d.wonByPlayer = t(" zvíťazil. bolo použitých");
    d.wonAgainstComputer = t(" víťaz. bolo použitých");
    d.movesSuffix = t("ťahov.");
    d.draw = t("hra končí remízou. bolo použitých");
    d.resumed = t("hra pokračuje ťahom číslo");
    d.fullStop = t(".");
    d.againstComputer = t("hráš proťi počitaču.");
    d.players = t("hrajú: ");
    d.playersAnd = t(" a ");
    // The opening and closing add 3 bytes to a typed name; a change of their length changes how
    // many letters fit in the stored form.
    d.nameOpening = t(";");
    d.nameClosing = t(", ");
    return d;
}

}  // namespace

// The reference stays valid until the program ends, so a game may keep it.
const Dialogue& dialogue()
{
    static const Dialogue texts = buildDialogue();
    return texts;
}

}  // namespace tarvika
