/*
 * Turns built-in tables of front-end texts and headline positions into the ini file content for
 * one of five languages. BuildLanguageFile drives the work: gLanguageTextRows decides which
 * entries are wanted and in what order, and AppendEntry fetches each text through
 * DemoLanguageText, converts it from UTF-8 to Windows-1252, checks it and adds a line. The
 * headline coordinates follow in a section of their own, looked up through DemoHeadlineValue. One
 * language index selects the text column and the file name, so both arrays must keep the same
 * language order. The tables are constant, and a single missing or unusable entry fails the whole
 * build with a message on stderr.
 */
#include "tools/LanguageTexts.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/language/Language.h"
#include "platform/Cp1252.h"

namespace {

// One row per ini entry, the five languages side by side so that a text can
// never be added to one language and forgotten in another.
struct TextEntry {
  // Compared with strcmp, so case and spelling count. The group is half of the lookup key:
  // TotalCrash stands under both ErrorMessages and Damages with different wording, and only the
  // group tells the two apart.
  const char* group;
  // Written to the file exactly as the requesting row spells it, and matched here byte for byte,
  // odd spellings included. Changing a key in this table alone makes the lookup return null for a
  // row that still asks for the earlier spelling, and BuildLanguageFile then fails.
  const char* key;
  // Indexed directly by the language number, in UTF-8. A row with fewer texts than languages still
  // compiles, because C++ fills the remaining slots with null pointers; AppendEntry refuses such a
  // null, so the gap shows up when that language's file is built and not earlier.
  const char* text[kDemoLanguageCount];  // English, French, German, Spanish, Italian
};

// The glyphs each language relies on, in the order of the front-end font
// strips: letters, digits and punctuation plus the language's own letters.
#define ASCII_GLYPHS "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!\"#%&/()=?@+"
// Kept apart from ASCII_GLYPHS because most languages put some of their own letters between the
// two blocks. The doubled backslash is one glyph, so this block holds 8 characters and
// ASCII_GLYPHS holds 74. The macros are joined by literal concatenation, which needs them to stay
// plain string literals.
#define ASCII_MARKS "'.,:;-\\_"
// English adds no letters of its own: 74 + 8 = 82 glyphs. The other four strings start from the
// same 82.
#define FONT_EN ASCII_GLYPHS ASCII_MARKS
// The longest of the five strings: 82 shared glyphs plus 3 letters before the marks and 20 after
// them give 105. It takes 105 bytes in Windows-1252 but 128 in UTF-8, since each of the 23 extra
// letters needs two bytes there. It therefore passes the 127-byte limit of ReadsBackUnchanged only
// because that check runs after the conversion.
#define FONT_FR ASCII_GLYPHS "éëË" ASCII_MARKS "ôêâûîÔÊÂÛÎÉèùàÈÙÀœçÇ"
// The seven extra letters all come before the marks, which makes 89 glyphs. Position matters as
// much as content, so a letter added at the wrong end would shift the glyphs after it against the
// strip.
#define FONT_DE ASCII_GLYPHS "äÄöÖüÜß" ASCII_MARKS
// Three letters before the marks and eleven after them, 96 glyphs in all. The string has no
// blanks, so the reader's trimming can't shorten it.
#define FONT_ES ASCII_GLYPHS "éüÜ" ASCII_MARKS "úáíóÉÚÁÍÓñÑ"
// One letter before the marks and eleven after them, 94 glyphs in all.
#define FONT_IT ASCII_GLYPHS "é" ASCII_MARKS "ÉèùàìòÈÙÀÌÒ"

// Searched from top to bottom by DemoLanguageText, and the first row with the right group and key
// wins, so a second row with the same pair would have no effect. The order here doesn't shape the
// output file, which follows gLanguageTextRows; a row nobody asks for there is simply not written.
// Texts must fit Windows-1252 and stay within 127 bytes once converted. The German screen-mode
// message already takes about 120. Tighter limits noted beside a group, such as the console's 18
// characters, are not checked by this code and have to be kept by hand.
const TextEntry kTexts[] = {
    // Procedure errors: the debriefing's error list and the pilot's log.
    {"ErrorMessages", "NoMistakesMade",
     {"No mistakes made", "Aucune erreur commise", "Keine Fehler gemacht", "Ningún error cometido",
      "Nessun errore commesso"}},
    {"ErrorMessages", "SwimmerDamagedByDownwash",
     {"The rescue swimmer was hurt by the rotor downwash",
      "Le nageur a été touché par le souffle du rotor",
      "Rettungsschwimmer durch Rotorabwind verletzt",
      "El nadador fue herido por el flujo del rotor",
      "Il nuotatore è stato colpito dal flusso del rotore"}},
    {"ErrorMessages", "WrongRescueDeviceLowered",
     {"The wrong rescue device was lowered", "Mauvais équipement de sauvetage descendu",
      "Falsches Rettungsmittel abgelassen", "Se bajó el equipo de rescate equivocado",
      "Calato il dispositivo di soccorso sbagliato"}},
    {"ErrorMessages", "RescueDeviceCollisionWithObjectDuringHoist",
     {"The rescue device hit an object during the hoist",
      "L'équipement a heurté un objet pendant le treuillage",
      "Rettungsmittel stieß beim Windeneinsatz an ein Objekt",
      "El equipo de rescate chocó con un objeto durante el izado",
      "Il dispositivo ha urtato un oggetto durante il recupero"}},
    {"ErrorMessages", "AtLeastOneSuvivorDamagedByDownwash",
     {"At least one survivor was hurt by the rotor downwash",
      "Au moins un rescapé a souffert du souffle du rotor",
      "Mindestens ein Überlebender durch Rotorabwind verletzt",
      "Al menos un superviviente sufrió el flujo del rotor",
      "Almeno un superstite colpito dal flusso del rotore"}},
    {"ErrorMessages", "SwimmerDeployedCloserThan5ftFromSuvivor",
     {"Swimmer deployed closer than 5 ft to the survivor",
      "Nageur largué à moins de 5 ft du rescapé",
      "Schwimmer näher als 5 ft am Überlebenden abgesetzt",
      "Nadador lanzado a menos de 5 ft del superviviente",
      "Nuotatore calato a meno di 5 ft dal superstite"}},
    {"ErrorMessages", "SwimmerDroppedAbove15ftRADALT",
     {"Swimmer dropped from above 15 ft radar altitude",
      "Nageur largué au-dessus de 15 ft de hauteur radar",
      "Schwimmer über 15 ft Radarhöhe abgesetzt",
      "Nadador lanzado desde más de 15 ft de altura radar",
      "Nuotatore lanciato sopra 15 ft di quota radar"}},
    {"ErrorMessages", "SwimmerDeployedBeforeSwimmerReadySignalWasGiven",
     {"Swimmer deployed before he reported ready",
      "Nageur largué avant d'être signalé prêt",
      "Schwimmer vor seiner Bereitmeldung abgesetzt",
      "Nadador lanzado antes de su señal de listo",
      "Nuotatore calato prima del suo segnale di pronto"}},
    {"ErrorMessages", "FlyingOver60KIASWithHoistDoorOpen",
     {"Flew faster than 60 KIAS with the hoist door open",
      "Vol à plus de 60 KIAS porte du treuil ouverte",
      "Flug über 60 KIAS mit offener Windentür",
      "Vuelo a más de 60 KIAS con la puerta de la grúa abierta",
      "Volo oltre 60 KIAS con la porta del verricello aperta"}},
    {"ErrorMessages", "FlyingOver40KIASWithCableOut",
     {"Flew faster than 40 KIAS with the cable out", "Vol à plus de 40 KIAS câble sorti",
      "Flug über 40 KIAS mit ausgefahrenem Seil", "Vuelo a más de 40 KIAS con el cable fuera",
      "Volo oltre 40 KIAS con il cavo fuori"}},
    {"ErrorMessages", "FlyingOver135KIASWithGearsDown",
     {"Flew faster than 135 KIAS with the gear down", "Vol à plus de 135 KIAS train sorti",
      "Flug über 135 KIAS mit ausgefahrenem Fahrwerk",
      "Vuelo a más de 135 KIAS con el tren bajado", "Volo oltre 135 KIAS con il carrello fuori"}},
    {"ErrorMessages", "FlyingOver40KIASWithObjectMountedOnHoist",
     {"Flew faster than 40 KIAS with a load on the hoist",
      "Vol à plus de 40 KIAS avec une charge au treuil",
      "Flug über 40 KIAS mit Last an der Winde",
      "Vuelo a más de 40 KIAS con una carga en la grúa",
      "Volo oltre 40 KIAS con un carico al verricello"}},
    {"ErrorMessages", "EquipmentDeployedBeforeReadySignalWasGiven",
     {"Equipment lowered before the ready call",
      "Matériel descendu avant le signal de matériel prêt",
      "Ausrüstung vor der Bereitmeldung abgelassen",
      "Equipo bajado antes de la señal de listo",
      "Materiale calato prima del segnale di pronto"}},
    {"ErrorMessages", "LiftedOffBeforeReadySignalWasGiven",
     {"Lifted off before the crew reported ready",
      "Décollage avant le signal d'équipage prêt",
      "Abgehoben vor der Bereitmeldung der Crew",
      "Despegue antes de que la tripulación estuviera lista",
      "Decollo prima del segnale di equipaggio pronto"}},
    {"ErrorMessages", "LiftedOffWhileStretcherWasDeployed",
     {"Lifted off while the stretcher team was out",
      "Décollage avec le brancard encore dehors",
      "Abgehoben, während die Trage draußen war",
      "Despegue con la camilla todavía fuera",
      "Decollo con la barella ancora fuori"}},
    {"ErrorMessages", "StretcherDeployedBeforeStretcherReadySignalWasGiven",
     {"Stretcher sent out before the stretcher-ready call",
      "Brancard envoyé avant le signal de brancard prêt",
      "Trage vor ihrer Bereitmeldung hinausgeschickt",
      "Camilla enviada antes de la señal de camilla lista",
      "Barella inviata prima del segnale di barella pronta"}},
    {"ErrorMessages", "DeviceDeployedBeforeRescueDeviceReadySignalWasGiven",
     {"Rescue device lowered before it was reported ready",
      "Équipement descendu avant le signal d'équipement prêt",
      "Rettungsmittel vor seiner Bereitmeldung abgelassen",
      "Equipo de rescate bajado antes de la señal de listo",
      "Dispositivo calato prima del segnale di dispositivo pronto"}},
    {"ErrorMessages", "PilotDeadCampaignTerminated",
     {"The pilot is dead. The campaign is over.",
      "Le pilote est mort. La campagne est terminée.",
      "Der Pilot ist tot. Die Kampagne ist beendet.",
      "El piloto ha muerto. La campaña ha terminado.",
      "Il pilota è morto. La campagna è terminata."}},
    {"ErrorMessages", "HelicopterDamagedBecauseOfCollision",
     {"The helicopter was damaged in a collision",
      "Hélicoptère endommagé lors d'une collision",
      "Hubschrauber durch Kollision beschädigt",
      "Helicóptero dañado en una colisión",
      "Elicottero danneggiato in una collisione"}},
    {"ErrorMessages", "RescueDiverDied",
     {"The rescue swimmer died", "Le nageur sauveteur est mort",
      "Der Rettungsschwimmer ist ums Leben gekommen", "El nadador de rescate ha muerto",
      "Il nuotatore soccorritore è morto"}},
    // Shown both as the error line and as the damage text of a crash.
    {"ErrorMessages", "TotalCrash",
     {"The helicopter crashed", "L'hélicoptère s'est écrasé", "Hubschrauber abgestürzt",
      "El helicóptero se estrelló", "L'elicottero è precipitato"}},

    // Pilot status in the high-score grid.
    {"HighscoreList", "Active", {"Active", "Actif", "Aktiv", "Activo", "Attivo"}},
    {"HighscoreList", "Retired", {"Retired", "Retraité", "Im Ruhestand", "Retirado", "In congedo"}},
    {"HighscoreList", "Dead", {"Dead", "Décédé", "Verstorben", "Fallecido", "Deceduto"}},

    {"PhysicsModels", "Realistic", {"Realistic", "Réaliste", "Realistisch", "Realista", "Realistico"}},
    {"PhysicsModels", "Arcade", {"Arcade", "Arcade", "Arcade", "Arcade", "Arcade"}},

    // "%d %s %d %s", "%d %s %d" and the wind line "%.0f %s %.0f %s %s".
    {"Campaign", "SuccesfullOutOf",
     {"successful out of", "réussies sur", "erfolgreiche von", "con éxito de", "riuscite su"}},
    {"Campaign", "Flown", {"flown", "effectuées", "geflogenen", "realizadas", "effettuate"}},
    {"Campaign", "OutOf", {"out of", "sur", "von", "de", "su"}},
    {"Campaign", "MinutesAnd", {"min and", "min et", "min und", "min y", "min e"}},
    {"Campaign", "HoursAnd", {"h and", "h et", "h und", "h y", "h e"}},
    {"Campaign", "EmptySlot",
     {"Empty slot", "Emplacement libre", "Freier Platz", "Espacio libre", "Posto libero"}},
    {"Campaign", "To", {"to", "à", "bis", "a", "-"}},
    {"Campaign", "KtsFrom", {"kts from", "nds secteur", "kn aus", "nudos del", "nodi da"}},

    {"MissionTypes", "LandAndPickup",
     {"Land and pick up", "Se poser et embarquer", "Landen und aufnehmen", "Aterrizar y recoger",
      "Atterraggio e recupero"}},
    {"MissionTypes", "LandAndDeliver",
     {"Land and deliver", "Se poser et livrer", "Landen und absetzen", "Aterrizar y entregar",
      "Atterraggio e consegna"}},
    {"MissionTypes", "LandOnObjectAndPickup",
     {"Land on a platform and pick up", "Se poser sur plate-forme et embarquer",
      "Auf Plattform landen und aufnehmen", "Aterrizar en plataforma y recoger",
      "Atterraggio su piattaforma e recupero"}},
    {"MissionTypes", "LandOnObjectAndDeliver",
     {"Land on a platform and deliver", "Se poser sur plate-forme et livrer",
      "Auf Plattform landen und absetzen", "Aterrizar en plataforma y entregar",
      "Atterraggio su piattaforma e consegna"}},
    {"MissionTypes", "DirectHoisting",
     {"Direct hoisting", "Hélitreuillage direct", "Direkte Windenrettung", "Izado directo",
      "Recupero diretto al verricello"}},
    {"MissionTypes", "Inspect", {"Inspection", "Inspection", "Inspektion", "Inspección", "Ispezione"}},
    {"MissionTypes", "HoistPickup",
     {"Hoist pickup", "Récupération au treuil", "Aufnahme per Winde", "Recogida con grúa",
      "Recupero con verricello"}},
    {"MissionTypes", "HoistDeliver",
     {"Hoist delivery", "Livraison au treuil", "Absetzen per Winde", "Entrega con grúa",
      "Consegna con verricello"}},
    {"MissionTypes", "RescueSwimmer",
     {"Rescue swimmer", "Nageur sauveteur", "Rettungsschwimmer", "Nadador de rescate",
      "Nuotatore soccorritore"}},
    {"MissionTypes", "FreeFlight", {"Free flight", "Vol libre", "Freier Flug", "Vuelo libre", "Volo libero"}},

    // Debriefing rows; the two estimate texts follow a number of minutes.
    {"MissionOutcome", "Failed", {"Failed", "Échec", "Fehlgeschlagen", "Fracaso", "Fallita"}},
    {"MissionOutcome", "Succesfull", {"Successful", "Réussite", "Erfolgreich", "Éxito", "Riuscita"}},
    {"MissionOutcome", "PartlySuccesfull",
     {"Partly successful", "Réussite partielle", "Teilweise erfolgreich", "Éxito parcial",
      "Parzialmente riuscita"}},
    {"MissionOutcome", "NotCompleted",
     {"Not completed", "Non terminée", "Nicht abgeschlossen", "No completada", "Non completata"}},
    {"MissionOutcome", "MissionFailedPilotDead",
     {"Failed - pilot killed", "Échec - pilote tué", "Gescheitert - Pilot tot",
      "Fracaso - piloto muerto", "Fallita - pilota morto"}},
    {"MissionOutcome", "MissionNotCompleted",
     {"Mission not completed", "Mission non terminée", "Einsatz nicht abgeschlossen",
      "Misión no completada", "Missione non completata"}},
    {"MissionOutcome", "MissionPartlySuccesfull",
     {"Mission partly successful", "Mission en partie réussie", "Einsatz teilweise erfolgreich",
      "Misión con éxito parcial", "Missione parzialmente riuscita"}},
    {"MissionOutcome", "MinutesBelowEstimated",
     {"min under the estimate", "min de moins que prévu", "min unter der Sollzeit",
      "min menos de lo previsto", "min in meno del previsto"}},
    {"MissionOutcome", "MinutesAboveEstimated",
     {"min over the estimate", "min de plus que prévu", "min über der Sollzeit",
      "min más de lo previsto", "min in più del previsto"}},
    {"MissionOutcome", "FreeFlightMission",
     {"Free flight mission", "Mission de vol libre", "Freier Übungsflug", "Misión de vuelo libre",
      "Missione di volo libero"}},

    // Damage parts, joined as "<rotor> <and> <wheels>".
    {"Damages", "TotalCrash",
     {"Helicopter destroyed", "Hélicoptère détruit", "Hubschrauber zerstört",
      "Helicóptero destruido", "Elicottero distrutto"}},
    {"Damages", "Rotor", {"Main rotor", "Rotor principal", "Hauptrotor", "Rotor principal", "Rotore principale"}},
    {"Damages", "1Wheel", {"1 wheel", "1 roue", "1 Rad", "1 rueda", "1 ruota"}},
    {"Damages", "2Wheels", {"2 wheels", "2 roues", "2 Räder", "2 ruedas", "2 ruote"}},
    {"Damages", "3Wheels", {"3 wheels", "3 roues", "3 Räder", "3 ruedas", "3 ruote"}},
    {"Damages", "And", {"and", "et", "und", "y", "e"}},
    {"Damages", "NoDamages", {"No damage", "Aucun dégât", "Keine Schäden", "Sin daños", "Nessun danno"}},

    // Where the wind comes from.
    {"Compass", "North", {"North", "Nord", "Nord", "Norte", "Nord"}},
    {"Compass", "NorthEast", {"Northeast", "Nord-Est", "Nordost", "Noreste", "Nord-Est"}},
    {"Compass", "East", {"East", "Est", "Ost", "Este", "Est"}},
    {"Compass", "SouthEast", {"Southeast", "Sud-Est", "Südost", "Sureste", "Sud-Est"}},
    {"Compass", "South", {"South", "Sud", "Süd", "Sur", "Sud"}},
    {"Compass", "SouthWest", {"Southwest", "Sud-Ouest", "Südwest", "Suroeste", "Sud-Ovest"}},
    {"Compass", "West", {"West", "Ouest", "West", "Oeste", "Ovest"}},
    {"Compass", "NorthWest", {"Northwest", "Nord-Ouest", "Nordwest", "Noroeste", "Nord-Ovest"}},

    {"Common", "Yes", {"Yes", "Oui", "Ja", "Sí", "Sì"}},
    {"Common", "No", {"No", "Non", "Nein", "No", "No"}},
    {"Common", "NotAvailableYet",
     {"Not available yet", "Pas encore disponible", "Noch nicht verfügbar", "Aún no disponible",
      "Non ancora disponibile"}},
    // Stands in the narrow score column instead of a number.
    {"Common", "NotAvailable", {"N/A", "N/D", "k.A.", "N/D", "N/D"}},
    {"Common", "Seconds", {"sec", "s", "s", "s", "s"}},
    {"Common", "Minutes", {"min", "min", "min", "min", "min"}},
    // A Yes/No box: the answer Yes keeps the failure out of the log.
    {"Common", "CouldNotSetScreenModeMsg",
     {"The screen mode could not be set and the game will close. Did you just choose a new "
      "resolution or graphics driver?",
      "Le mode d'affichage n'a pas pu être réglé, le jeu va quitter. Avez-vous changé de "
      "résolution ou de pilote graphique ?",
      "Der Bildschirmmodus ließ sich nicht einstellen, das Spiel wird beendet. Haben Sie "
      "Auflösung oder Grafiktreiber geändert?",
      "No se pudo establecer el modo de pantalla y el juego se cerrará. ¿Ha cambiado la "
      "resolución o el controlador gráfico?",
      "Impossibile impostare la modalità video, il gioco verrà chiuso. Avete cambiato "
      "risoluzione o driver grafico?"}},
    {"Common", "KVL2NotInstalledErrorMsg",
     {"The game is not installed. Please run the installation first.",
      "Le jeu n'est pas installé. Veuillez d'abord lancer l'installation.",
      "Das Spiel ist nicht installiert. Bitte zuerst die Installation ausführen.",
      "El juego no está instalado. Ejecute primero la instalación.",
      "Il gioco non è installato. Eseguire prima l'installazione."}},

    // Words put into the mission texts and the briefing's time line.
    {"Briefing", "NoInjury", {"none", "aucune", "keine", "ninguna", "nessuna"}},
    {"Briefing", "EstimatedMissionTime",
     {"Estimated mission time", "Durée estimée de la mission", "Geschätzte Einsatzdauer",
      "Duración estimada de la misión", "Durata stimata della missione"}},
    {"Briefing", "RescueBasket",
     {"rescue basket", "panier de sauvetage", "Rettungskorb", "cesta de rescate",
      "cestello di soccorso"}},
    {"Briefing", "Litter", {"litter", "civière", "Korbtrage", "camilla de izado", "barella"}},
    {"Briefing", "Sling",
     {"rescue sling", "sangle de sauvetage", "Rettungsschlinge", "eslinga de rescate",
      "braga di soccorso"}},

    // Labels of the pilot's log, each followed by ": " and a value.
    {"PilotsLog", "PilotName", {"Pilot name", "Nom du pilote", "Pilotenname", "Nombre del piloto", "Nome del pilota"}},
    {"PilotsLog", "PhysicsModel",
     {"Physics model", "Modèle physique", "Physikmodell", "Modelo físico", "Modello fisico"}},
    {"PilotsLog", "Immortal", {"Immortal", "Immortel", "Unsterblich", "Inmortal", "Immortale"}},
    {"PilotsLog", "CrashesOff",
     {"Crashes off", "Crashs désactivés", "Abstürze aus", "Choques desactivados",
      "Incidenti disattivati"}},
    {"PilotsLog", "TimelimitOff",
     {"Time limit off", "Limite de temps désactivée", "Zeitlimit aus",
      "Límite de tiempo desactivado", "Limite di tempo disattivato"}},
    {"PilotsLog", "ReplayOption",
     {"Replay allowed", "Rejouer autorisé", "Wiederholung erlaubt", "Repetición permitida",
      "Ripetizione consentita"}},
    {"PilotsLog", "RealismLevel",
     {"Realism level", "Niveau de réalisme", "Realismusgrad", "Nivel de realismo",
      "Livello di realismo"}},
    {"PilotsLog", "TrainingMission",
     {"Training mission", "Mission d'entraînement", "Übungseinsatz", "Misión de entrenamiento",
      "Missione di addestramento"}},
    {"PilotsLog", "Mission", {"Mission", "Mission", "Einsatz", "Misión", "Missione"}},
    {"PilotsLog", "MissionType",
     {"Mission type", "Type de mission", "Einsatzart", "Tipo de misión", "Tipo di missione"}},
    {"PilotsLog", "TimeADay",
     {"Time of day", "Moment de la journée", "Tageszeit", "Momento del día", "Momento della giornata"}},
    {"PilotsLog", "Weather", {"Weather", "Météo", "Wetter", "Clima", "Meteo"}},
    {"PilotsLog", "Wind", {"Wind", "Vent", "Wind", "Viento", "Vento"}},
    {"PilotsLog", "MissionTime",
     {"Mission time", "Durée de la mission", "Einsatzzeit", "Tiempo de misión", "Durata della missione"}},
    {"PilotsLog", "FlightTime",
     {"Flight time", "Temps de vol", "Flugzeit", "Tiempo de vuelo", "Tempo di volo"}},
    {"PilotsLog", "MissionOutCome",
     {"Mission outcome", "Résultat de la mission", "Einsatzergebnis", "Resultado de la misión",
      "Esito della missione"}},
    {"PilotsLog", "MissionGoals",
     {"Mission goals", "Objectifs de la mission", "Einsatzziele", "Objetivos de la misión",
      "Obiettivi della missione"}},
    {"PilotsLog", "HelicopterDamage",
     {"Helicopter damage", "Dégâts de l'hélicoptère", "Hubschrauberschaden",
      "Daños del helicóptero", "Danni all'elicottero"}},
    {"PilotsLog", "ErrorsReported",
     {"Errors reported", "Erreurs signalées", "Gemeldete Fehler", "Errores registrados",
      "Errori segnalati"}},
    {"PilotsLog", "MissionScore",
     {"Mission score", "Score de la mission", "Einsatzpunkte", "Puntuación de la misión",
      "Punteggio della missione"}},
    {"PilotsLog", "PilotScoreTotal",
     {"Total pilot score", "Score total du pilote", "Gesamtpunkte des Piloten",
      "Puntuación total del piloto", "Punteggio totale del pilota"}},
    {"PilotsLog", "PilotIsDead",
     {"The pilot is dead.", "Le pilote est mort.", "Der Pilot ist tot.", "El piloto ha muerto.",
      "Il pilota è morto."}},

    // Axis sources of the control setup.
    {"Controls", "Keyboard", {"Keyboard", "Clavier", "Tastatur", "Teclado", "Tastiera"}},
    {"Controls", "Joystick1AxisX",
     {"Joystick 1 X axis", "Joystick 1 axe X", "Joystick 1 X-Achse", "Joystick 1 eje X", "Joystick 1 asse X"}},
    {"Controls", "Joystick1AxisY",
     {"Joystick 1 Y axis", "Joystick 1 axe Y", "Joystick 1 Y-Achse", "Joystick 1 eje Y", "Joystick 1 asse Y"}},
    {"Controls", "Joystick1AxisZ",
     {"Joystick 1 Z axis", "Joystick 1 axe Z", "Joystick 1 Z-Achse", "Joystick 1 eje Z", "Joystick 1 asse Z"}},
    {"Controls", "Joystick1AxisR",
     {"Joystick 1 R axis", "Joystick 1 axe R", "Joystick 1 R-Achse", "Joystick 1 eje R", "Joystick 1 asse R"}},
    {"Controls", "Joystick2AxisX",
     {"Joystick 2 X axis", "Joystick 2 axe X", "Joystick 2 X-Achse", "Joystick 2 eje X", "Joystick 2 asse X"}},
    {"Controls", "Joystick2AxisY",
     {"Joystick 2 Y axis", "Joystick 2 axe Y", "Joystick 2 Y-Achse", "Joystick 2 eje Y", "Joystick 2 asse Y"}},
    {"Controls", "Joystick2AxisZ",
     {"Joystick 2 Z axis", "Joystick 2 axe Z", "Joystick 2 Z-Achse", "Joystick 2 eje Z", "Joystick 2 asse Z"}},
    {"Controls", "Joystick2AxisR",
     {"Joystick 2 R axis", "Joystick 2 axe R", "Joystick 2 R-Achse", "Joystick 2 eje R", "Joystick 2 asse R"}},
    {"Controls", "MouseAxisX", {"Mouse X axis", "Souris axe X", "Maus X-Achse", "Ratón eje X", "Mouse asse X"}},
    {"Controls", "MouseAxisY", {"Mouse Y axis", "Souris axe Y", "Maus Y-Achse", "Ratón eje Y", "Mouse asse Y"}},

    // In-flight console: at most 18 characters each.
    {"Console", "DoorNotOpen",
     {"Door not open", "Porte non ouverte", "Tür nicht offen", "Puerta no abierta", "Porta non aperta"}},
    {"Console", "SurvivorIn",
     {"Survivor aboard", "Rescapé à bord", "Geretteter an Bord", "Víctima a bordo", "Superstite a bordo"}},
    {"Console", "SurvivorInCabin",
     {"Survivor in cabin", "Rescapé en cabine", "Person in Kabine", "Víctima en cabina",
      "Persona in cabina"}},
    {"Console", "StretcherInCabin",
     {"Stretcher in cabin", "Brancard en cabine", "Trage in Kabine", "Camilla en cabina",
      "Barella in cabina"}},
    {"Console", "WheelBrakesOff",
     {"Wheel brakes off", "Freins desserrés", "Radbremse gelöst", "Frenos sueltos", "Freni rilasciati"}},
    {"Console", "WheelBrakesOn",
     {"Wheel brakes on", "Freins serrés", "Radbremse gezogen", "Frenos puestos", "Freni inseriti"}},
    {"Console", "DiverRecalled",
     {"Swimmer recalled", "Nageur rappelé", "Retter zurück", "Nadador regresa", "Nuotatore rientra"}},
    {"Console", "DiverAtMission",
     {"Swimmer at work", "Nageur en mission", "Retter im Einsatz", "Nadador en misión",
      "Nuotatore inviato"}},
    {"Console", "DeploySling",
     {"Rig the sling", "Déployer sangle", "Schlinge ans Seil", "Coloque eslinga", "Monta la braga"}},
    {"Console", "DeployLitter",
     {"Rig the litter", "Déployer civière", "Korbtrage ans Seil", "Coloque camilla", "Monta la barella"}},
    {"Console", "DeployBasket",
     {"Rig the basket", "Déployer panier", "Korb ans Seil", "Coloque cesta", "Monta il cestello"}},
    {"Console", "ClearHoistToPickup",
     {"Clear the hook", "Libérez le crochet", "Haken freimachen", "Libere el gancho", "Libera il gancio"}},
    {"Console", "DiverRequestPickup",
     {"Pick up swimmer", "Récupérer nageur", "Retter abholen", "Recoger nadador", "Recupera nuotatore"}},
    {"Console", "MoveInForPickup",
     {"Move in for pickup", "Approchez-vous", "Näher heranfliegen", "Acérquese más", "Avvicinati ancora"}},
    {"Console", "ReadyForHoisting",
     {"Ready for hoisting", "Prêt à treuiller", "Bereit zum Hieven", "Listo para izar", "Pronto a issare"}},
    {"Console", "DoorIsNotOpen",
     {"Door is not open", "Porte fermée", "Tür ist zu", "Puerta cerrada", "Porta chiusa"}},
    {"Console", "HoistIsInUse",
     {"Hoist is in use", "Treuil occupé", "Winde ist belegt", "Grúa ocupada", "Verricello in uso"}},
    {"Console", "HoistIsDown",
     {"Hoist is down", "Treuil déroulé", "Winde ist unten", "Grúa bajada", "Verricello giù"}},
    {"Console", "NotPossible", {"Not possible", "Impossible", "Nicht möglich", "No es posible", "Impossibile"}},
    {"Console", "BasketDeployed",
     {"Basket rigged", "Panier installé", "Korb montiert", "Cesta colocada", "Cestello montato"}},
    {"Console", "LitterDeployed",
     {"Litter rigged", "Civière installée", "Korbtrage montiert", "Camilla colocada", "Barella montata"}},
    {"Console", "SlingDeployed",
     {"Sling rigged", "Sangle installée", "Schlinge montiert", "Eslinga colocada", "Braga montata"}},
    {"Console", "YouHaveToLand",
     {"You have to land", "Il faut atterrir", "Sie müssen landen", "Debe aterrizar", "Devi atterrare"}},
    {"Console", "NoVictimsInRange",
     {"No victim in range", "Personne à portée", "Niemand in Nähe", "Nadie al alcance", "Nessuno in zona"}},
    {"Console", "OpenDoorFirst",
     {"Open door first", "Ouvrez la porte", "Erst Tür öffnen", "Abra la puerta", "Apri la porta"}},
    {"Console", "OpeningHoistDoor",
     {"Opening hoist door", "Ouverture porte", "Windentür öffnet", "Abriendo puerta", "Apertura porta"}},
    {"Console", "ClosingHoistDoor",
     {"Closing hoist door", "Fermeture porte", "Windentür schließt", "Cerrando puerta", "Chiusura porta"}},
    {"Console", "StretcherDeployed",
     {"Stretcher team out", "Brancard déployé", "Trage unterwegs", "Camilla enviada", "Barella inviata"}},
    {"Console", "ToHighToReleaseSwimmer",
     {"Too high to deploy", "Hauteur excessive", "Zu hoch für Retter", "Demasiado alto", "Quota eccessiva"}},
    {"Console", "NotOverWater",
     {"Not over water", "Pas sur l'eau", "Nicht über Wasser", "No sobre el agua", "Non sopra l'acqua"}},
    {"Console", "SwimmerOnRope",
     {"Swimmer on hoist", "Nageur au treuil", "Retter am Seil", "Nadador en cable", "Nuotatore al cavo"}},
    {"Console", "SwimmerInWater",
     {"Swimmer in water", "Nageur à l'eau", "Retter im Wasser", "Nadador en el agua",
      "Nuotatore in acqua"}},
    {"Console", "NoCargoInHeli",
     {"No cargo aboard", "Pas de fret à bord", "Keine Last an Bord", "Sin carga a bordo", "Nessun carico"}},
    {"Console", "HoistInUse",
     {"Hoist busy", "Treuil en service", "Winde in Betrieb", "Grúa en uso", "Verricello attivo"}},
    {"Console", "HoistIsNotSecure",
     {"Hoist not secured", "Treuil non arrimé", "Winde ungesichert", "Grúa no asegurada",
      "Verric. non sicuro"}},
    {"Console", "GamePaused", {"Game paused", "Jeu en pause", "Spiel pausiert", "Juego en pausa", "Gioco in pausa"}},
    {"Console", "GameResumed",
     {"Game resumed", "Reprise du jeu", "Spiel fortgesetzt", "Juego reanudado", "Gioco ripreso"}},
    {"Console", "NextWaypoint",
     {"Next waypoint", "Point suivant", "Nächster Wegpunkt", "Siguiente punto", "Waypoint seguente"}},
    {"Console", "Sync_Trim_Release",
     {"Trim released", "Trim relâché", "Trimmung gelöst", "Trim liberado", "Trim rilasciato"}},
    {"Console", "AFCSOff", {"AFCS off", "AFCS coupé", "AFCS aus", "AFCS desactivado", "AFCS disattivato"}},
    {"Console", "AFCSOn", {"AFCS on", "AFCS engagé", "AFCS ein", "AFCS activado", "AFCS attivato"}},
    {"Console", "TalonArmed",
     {"Deck lock armed", "Harpon armé", "Harpune scharf", "Arpón armado", "Arpione armato"}},
    {"Console", "TalonDisArmed",
     {"Deck lock disarmed", "Harpon désarmé", "Harpune gesichert", "Arpón desarmado", "Arpione disarmato"}},
    {"Console", "TalonEngaged",
     {"Deck lock engaged", "Harpon verrouillé", "Harpune verriegelt", "Arpón enganchado",
      "Arpione agganciato"}},
    {"Console", "GearsIsUp", {"Gear is up", "Train rentré", "Fahrwerk oben", "Tren arriba", "Carrello su"}},
    {"Console", "GearsIsDown", {"Gear is down", "Train sorti", "Fahrwerk unten", "Tren abajo", "Carrello giù"}},
    {"Console", "SuvivorsDelivered",
     {"Survivors unloaded", "Rescapés déposés", "Übergabe erfolgt", "Entrega realizada",
      "Consegna eseguita"}},
    {"Console", "FlyToHospital",
     {"Fly to hospital", "Cap sur l'hôpital", "Zum Krankenhaus", "Vuele al hospital", "Vola all'ospedale"}},
    {"Console", "FlyToDropoffSite",
     {"Fly to drop site", "Cap sur la dépose", "Zum Absetzpunkt", "Vuele al destino", "Vola al rilascio"}},
    {"Console", "ReturnToBase",
     {"Return to base", "Retour à la base", "Zurück zur Basis", "Vuelva a la base", "Rientra alla base"}},
    {"Console", "MissionCompleted",
     {"Mission completed", "Mission accomplie", "Einsatz erfüllt", "Misión cumplida", "Missione compiuta"}},
    // Followed by the condition line of the most urgent survivor.
    {"Console", "SurvivorCondition",
     {"Survivor status:", "État du rescapé :", "Patientenzustand:", "Estado de víctima:", "Stato del ferito:"}},
    {"Console", "TimejumpAdviced",
     {"Time jump advised", "Saut temporel ?", "Zeitsprung ratsam", "Salto recomendado",
      "Salto consigliato"}},
    {"Console", "TimejumpForced",
     {"Forced time jump", "Saut tempo. forcé", "Zwangszeitsprung", "Salto forzado", "Salto forzato"}},
    // Followed by the reason, when there is one.
    {"Console", "TimejumpDenied",
     {"Time jump denied", "Saut tempo. refusé", "Kein Zeitsprung", "Salto denegado", "Salto negato"}},
    {"Console", "InspectingVessel",
     {"Inspecting vessel", "Inspection navire", "Inspiziere Schiff", "Inspeccionando", "Ispezione nave"}},
    {"Console", "StillInspecting",
     {"Still inspecting", "Inspect. en cours", "Inspektion läuft", "Aún inspeccionando",
      "Ispezione in corso"}},
    {"Console", "VesselInspected",
     {"Vessel inspected", "Navire inspecté", "Schiff inspiziert", "Inspección hecha", "Nave ispezionata"}},
    {"Console", "1MileToWaypoint",
     {"1 NM to waypoint", "Encore 1 NM", "Noch 1 NM", "Falta 1 NM", "Manca 1 NM"}},
    {"Console", "2MilesToWaypoint",
     {"2 NM to waypoint", "Encore 2 NM", "Noch 2 NM", "Faltan 2 NM", "Mancano 2 NM"}},
    {"Console", "3MilesToWaypoint",
     {"3 NM to waypoint", "Encore 3 NM", "Noch 3 NM", "Faltan 3 NM", "Mancano 3 NM"}},
    {"Console", "4MilesToWaypoint",
     {"4 NM to waypoint", "Encore 4 NM", "Noch 4 NM", "Faltan 4 NM", "Mancano 4 NM"}},
    {"Console", "6MilesToWaypoint",
     {"6 NM to waypoint", "Encore 6 NM", "Noch 6 NM", "Faltan 6 NM", "Mancano 6 NM"}},
    {"Console", "8MilesToWaypoint",
     {"8 NM to waypoint", "Encore 8 NM", "Noch 8 NM", "Faltan 8 NM", "Mancano 8 NM"}},
    {"Console", "20MilesToWaypoint",
     {"20 NM to waypoint", "Encore 20 NM", "Noch 20 NM", "Faltan 20 NM", "Mancano 20 NM"}},
    {"Console", "50MilesToWaypoint",
     {"50 NM to waypoint", "Encore 50 NM", "Noch 50 NM", "Faltan 50 NM", "Mancano 50 NM"}},
    {"Console", "100MilesToWaypoint",
     {"100 NM to waypoint", "Encore 100 NM", "Noch 100 NM", "Faltan 100 NM", "Mancano 100 NM"}},
    {"Console", "500MilesToWaypoint",
     {"500 NM to waypoint", "Encore 500 NM", "Noch 500 NM", "Faltan 500 NM", "Mancano 500 NM"}},
    {"Console", "NoVictims", {"No one in cabin", "Cabine vide", "Kabine leer", "Cabina vacía", "Cabina vuota"}},
    {"Console", "VictimIsDead",
     {"Victim is dead", "Victime décédée", "Patient verstorben", "Víctima muerta", "Vittima deceduta"}},
    {"Console", "Stabilized", {"Stabilized", "État stabilisé", "Stabilisiert", "Estabilizada", "Stabilizzata"}},
    {"Console", "Stable", {"Stable", "État stable", "Stabil", "Estable", "Stabile"}},
    {"Console", "Unstable", {"Unstable", "État instable", "Instabil", "Inestable", "Instabile"}},
    {"Console", "Critical", {"Critical", "État critique", "Kritisch", "Crítica", "Critica"}},
    {"Console", "VictimIsDying",
     {"Victim is dying", "Victime mourante", "Patient stirbt", "Víctima muriendo", "Vittima morente"}},
    {"Console", "AllSuvivorsDead",
     {"All victims dead", "Aucun survivant", "Alle verstorben", "Sin supervivientes", "Nessun superstite"}},
    {"Console", "NotInAir", {"Not airborne", "Pas en vol", "Nicht in der Luft", "No está en vuelo", "Non in volo"}},
    {"Console", "DoorNotClosed",
     {"Door not closed", "Porte non fermée", "Tür nicht zu", "Puerta no cerrada", "Porta non chiusa"}},
    {"Console", "GearsNotUp",
     {"Gear not up", "Train non rentré", "Fahrwerk draußen", "Tren no recogido", "Carrello non su"}},
    {"Console", "Below40KIAS",
     {"Below 40 KIAS", "Sous 40 KIAS", "Unter 40 KIAS", "Bajo 40 KIAS", "Sotto 40 KIAS"}},
    {"Console", "NoBasketOnRope",
     {"No basket on hook", "Pas de panier", "Kein Korb am Seil", "Sin cesta en cable", "Nessun cestello"}},

    {"TimeOfDay", "Morning", {"Morning", "Matin", "Morgen", "Mañana", "Mattina"}},
    {"TimeOfDay", "Day", {"Day", "Jour", "Tag", "Día", "Giorno"}},
    {"TimeOfDay", "Evening", {"Evening", "Soir", "Abend", "Tarde", "Sera"}},
    {"TimeOfDay", "Night", {"Night", "Nuit", "Nacht", "Noche", "Notte"}},

    {"Weather", "Clear", {"Clear", "Dégagé", "Klar", "Despejado", "Sereno"}},
    {"Weather", "Overcast", {"Overcast", "Couvert", "Bedeckt", "Nublado", "Coperto"}},
    {"Weather", "Fog", {"Fog", "Brouillard", "Nebel", "Niebla", "Nebbia"}},
    {"Weather", "Rain", {"Rain", "Pluie", "Regen", "Lluvia", "Pioggia"}},
    {"Weather", "Thunder", {"Thunderstorm", "Orage", "Gewitter", "Tormenta", "Temporale"}},
    {"Weather", "Storm", {"Storm", "Tempête", "Sturm", "Temporal", "Tempesta"}},

    // The glyphs of the two blue fonts that the language's texts draw on.
    {"Fonts", "SmallBlueFontString", {FONT_EN, FONT_FR, FONT_DE, FONT_ES, FONT_IT}},
    {"Fonts", "BigBlueFontString", {FONT_EN, FONT_FR, FONT_DE, FONT_ES, FONT_IT}},
};

// Top-left corners of the headline pictures in the 640 x 480 menu: the left
// margin of the buttons, above the panels that start at y 92.
struct HeadlineEntry {
  // Names a single coordinate, not a picture: the X and the Y of one headline are two separate
  // entries. It is compared with strcmp against the key in gHeadlineRows, so both spellings have
  // to agree.
  const char* key;
  // A pixel position, X or Y according to the end of the key. It must differ from
  // kHeadlineMissing, because DemoHeadlineValue returns that number for an unknown key and
  // BuildLanguageFile would take the entry as absent.
  int value;
};
// Each X is 28 and each Y is 36, so a headline has 92 - 36 = 56 pixels of height before it reaches
// the panels. The entries are independent, so moving all headlines means changing every X or every
// Y here. A key requested by gHeadlineRows but absent from this list makes the build fail for all
// languages, since the values are shared between them.
const HeadlineEntry kHeadlines[] = {
    {"StartScreenX", 28},     {"StartScreenY", 36},     {"SingleMissionSettings1X", 28},
    {"SingleMissionSettings2Y", 36}, {"BriefingX", 28},  {"BriefingY", 36},
    {"DeBriefingX", 28},      {"DeBriefingY", 36},      {"SetupX", 28},
    {"SetupY", 36},           {"CampaignX", 28},        {"CampaignY", 36},
    {"NewPilotX", 28},        {"NewPilotY", 36},        {"RunningCampaignX", 28},
    {"RunningCampaignY", 36}, {"PilotsLogX", 28},       {"PilotsLogY", 36},
    {"PilotSettingsX", 28},   {"PilotSettingsY", 36},   {"HelicopterInfoX", 28},
    {"HelicopterInfoY", 36},  {"HiScoreX", 28},         {"HiScoreY", 36},
};

// In the same order as the text columns of TextEntry; swapping two names here would put one
// language's texts into another's file. English uses the general name language.ini. The paths are
// relative and use backslashes, doubled because of C++ escaping.
const char* const kFileNames[kDemoLanguageCount] = {
    "dat\\language.ini", "dat\\french.ini", "dat\\german.ini", "dat\\spanish.ini",
    "dat\\italian.ini"};

// Guards each array that is indexed by language. The type is a signed int, so negative numbers
// have to be refused as well as those from kDemoLanguageCount upwards.
bool ValidLanguage(int language) { return language >= 0 && language < kDemoLanguageCount; }

// A value the game's reader gives back unchanged: it trims blanks, ends the
// value at the line end and refuses the word ERROR.
bool ReadsBackUnchanged(const std::string& v) {
  // Runs first because the checks below read the first and last character, which an empty string
  // doesn't have. The size counts Windows-1252 bytes, one for each character: 127 passes and 128
  // fails. Only the exact capitals ERROR are refused as a whole value; a longer text containing
  // the word, or another case such as Error, goes through.
  if (v.empty() || v.size() > 127 || v == "ERROR") return false;
  // Blank here means space or tab, the two characters tested at the ends of the value.
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // Only the ends matter to trimming: "Game paused" keeps its inner space and passes, while "to "
  // would come back as "to" and is refused. A text that needs a space next to it has to get it
  // from the format string that uses it.
  if (blank(v.front()) || blank(v.back())) return false;
  // The loop variable must be unsigned. With a signed char the Windows-1252 byte for é, 0xE9,
  // would be -23 and count as less than 0x20, so accented texts would be refused. The test catches
  // carriage return and line feed, which would end the value early, and also a tab in the middle
  // of a text.
  for (unsigned char c : v)
    if (c < 0x20) return false;
  // Reached only when the value is 1 to 127 bytes long, isn't the reserved word, has no blank at
  // either end and holds no control character below 0x20.
  return true;
}

// Adds one "key=text" line for the given language, or reports the entry on stderr and returns
// false with out unchanged. For example, German with group Common and key Yes appends "Yes=Ja" and
// a line end. The language must already be valid, because the error message indexes kFileNames
// with it directly; BuildLanguageFile checks this before its first call.
bool AppendEntry(int language, const char* group, const char* key, std::string& out) {
  // Null when the table has no row for this group and key, or when the row has no text in this
  // language's column. Both cases are handled by the test below.
  const char* text = DemoLanguageText(language, group, key);
  std::string encoded;
  // The order of the three tests matters. The null check protects the conversion, and the
  // conversion must succeed before encoded holds something worth checking. The last test looks at
  // the converted bytes and not at the UTF-8 source, because those bytes are what goes into the
  // file and what the 127-byte limit applies to.
  if (!text || !Utf8ToCp1252(text, encoded) || !ReadsBackUnchanged(encoded)) {
    // One message covers all three causes: no text, a character that could not be converted, or a
    // value that would not read back. File, key and group together lead to the row and the column
    // of kTexts to look at.
    std::fprintf(stderr, "%s: no usable text for %s in group %s\n", kFileNames[language], key,
                 group);
    // Nothing has been added to out for this entry yet, but lines of earlier entries are still in
    // it. The caller therefore has to drop the whole string, not just skip this entry.
    return false;
  }
  // Only the text goes through the conversion and the checks. The key is copied as it is, so it
  // has to be plain ASCII without an equals sign for the line to split at the right place.
  out += key;
  out += '=';
  out += encoded;
  // Carriage return and line feed are written out here, so the result must be saved in binary
  // mode. Text mode on Windows would expand the line feed again and leave two carriage returns on
  // each line.
  out += "\r\n";
  return true;
}

}  // namespace

// Gives the relative path that belongs to a language's file content, or null for a language
// outside the range. The pointer refers to a string literal, so it stays valid for the whole run
// and must not be freed.
const char* DemoLanguageFileName(int language) {
  // The range check has to come before the array access. The caller must test for null before
  // using the result as a path or putting it into a std::string.
  return ValidLanguage(language) ? kFileNames[language] : nullptr;
}

// Looks up one text with a linear search of kTexts. Language 1 with Weather and Fog, for example,
// gives "Brouillard". The result is the UTF-8 literal from the table, not the Windows-1252 form
// that goes into the file, and the caller doesn't own it.
const char* DemoLanguageText(int language, const char* group, const char* key) {
  // strcmp has undefined behaviour on a null pointer, so null names are turned away before the
  // loop. The language check protects the array index further down.
  if (!ValidLanguage(language) || !group || !key) return nullptr;
  // Both names must match before a column is read, because a key alone is not unique across
  // groups. The first match ends the search and returns that column even if it is null; later rows
  // are not tried, and there is no falling back to the English text.
  for (const TextEntry& e : kTexts)
    if (std::strcmp(e.group, group) == 0 && std::strcmp(e.key, key) == 0)
      return e.text[language];
  // Null means that no row matched. AppendEntry treats this as a failure, so an entry requested
  // without a row here stops the build and doesn't end up as an empty line.
  return nullptr;
}

// Finds one headline coordinate by its key, for instance 28 for SetupX and 36 for SetupY. The
// language is only checked for range: the same value comes back for all of them, since the table
// has no column per language.
int DemoHeadlineValue(int language, const char* key) {
  // A bad language, a null key and an unknown key all give the same result, so a caller can't tell
  // them apart by the return value. The null test also keeps strcmp below from reading a null
  // pointer.
  if (!ValidLanguage(language) || !key) return kHeadlineMissing;
  // The comparison is exact and takes in the ending, so a request for the X never picks up the Y
  // of the same headline.
  for (const HeadlineEntry& h : kHeadlines)
    if (std::strcmp(h.key, key) == 0) return h.value;
  // The marker travels in the same int as real coordinates, so callers must compare with
  // kHeadlineMissing before they use or print the number.
  return kHeadlineMissing;
}

// Builds the complete content of one language's file in memory and writes nothing to disk. On
// success cp1252Out holds the sections in Windows-1252 and the result is true. On failure it is
// left empty, so a caller can't mistake a half-built file for a finished one.
bool BuildLanguageFile(int language, std::string& cp1252Out) {
  // Clearing comes before the first possible return, so an old result in the caller's string
  // doesn't survive any failure, not even that of an invalid language.
  cp1252Out.clear();
  // The one check of the language for the whole build. AppendEntry and the error messages below
  // index kFileNames without testing again, so this must stay ahead of them. No message is printed
  // here, because there is no file name to put in it.
  if (!ValidLanguage(language)) return false;
  // Groups in the order they first appear; a group the table splits still
  // gets a single section.
  std::vector<std::string> groups;
  // First pass: only the distinct group names are collected, before anything is written. If the
  // groups of the rows run A, B, A, the list becomes A, B, and the second pass puts the first and
  // third row together under A.
  for (const LanguageTextRow& row : gLanguageTextRows) {
    // A search through the vector keeps the order of first appearance, which a sorted set would
    // lose. It compares each row with each group found so far, which is cheap for a few dozen
    // names.
    bool seen = false;
    // The left side is a std::string, so this compares the characters and not the addresses. Equal
    // group names count as one even when they come from different literals.
    for (const std::string& g : groups) seen = seen || g == row.group;
    // Copies the name into the vector, so the list always holds each group once.
    if (!seen) groups.emplace_back(row.group);
  }
  std::string out;
  // Second pass: for each group all rows are gone through again and the matching ones written.
  // This keeps the rows of a group in their own order while closing the gaps between them.
  for (const std::string& group : groups) {
    // The group name becomes the section header unchanged. Each collected group has at least one
    // row, so no section comes out empty.
    out += "[" + group + "]\r\n";
    // The && keeps rows of other groups from reaching AppendEntry; they get their turn when their
    // own group comes up. Returning at the first failure drops the local string, so stderr names
    // only the first bad entry and a second one shows up on the next run. Rows are not checked for
    // duplicates: the same group and key listed twice would give two lines.
    for (const LanguageTextRow& row : gLanguageTextRows)
      if (group == row.group && !AppendEntry(language, row.group, row.key, out)) return false;
    // An empty line closes each section and also separates the last text group from the headline
    // section that follows.
    out += "\r\n";
  }
  // The section name is fixed here and not taken from the rows: all headline values go under it,
  // whatever group a row carries. It is added after the text groups, outside their duplicate
  // check, so a text group of the same name would lead to a second section with this header.
  out += "[Headlines]\r\n";
  // Remembers the keys already put out, so that a shared key gives one line and not two.
  std::vector<std::string> written;  // two ids share each of two keys
  // Rows are taken in their own order, so a shared key stands where its first row is.
  for (const HeadlineRow& row : gHeadlineRows) {
    bool done = false;
    // Compares the text of the keys. Each row is checked against all keys written so far, so the
    // rows that share a key need not be neighbours.
    for (const std::string& k : written) done = done || k == row.key;
    // A skipped row loses nothing: the value depends only on the key, so the second row would have
    // produced an identical line.
    if (done) continue;
    // The key is noted before its value is known. This does no harm, because a missing value ends
    // the whole build and the list goes with it.
    written.emplace_back(row.key);
    // Goes through the public lookup, so the file holds the same number that other callers of
    // DemoHeadlineValue get. The language is known to be valid here, which leaves an unknown key
    // as the cause of a missing value when the key is not null.
    int value = DemoHeadlineValue(language, row.key);
    // Must be tested before the value is turned into text; otherwise the marker would land in the
    // file as if it were a real position.
    if (value == kHeadlineMissing) {
      // The row's group is used only in this message. It helps to find the row in gHeadlineRows,
      // while the section in the file keeps its fixed name.
      std::fprintf(stderr, "%s: no value for %s in group %s\n", kFileNames[language], row.key,
                   row.group);
      // All text sections are finished by now, yet they are dropped too. The file is delivered
      // complete or not at all.
      return false;
    }
    // The explicit std::string is needed because two character pointers can't be joined with +.
    // SetupX gives "SetupX=28". Digits and the ASCII key are the same in UTF-8 and Windows-1252,
    // so this line needs no conversion.
    out += std::string(row.key) + "=" + std::to_string(value) + "\r\n";
  }
  // The only place where the caller's string receives content, after each requested entry has
  // passed its check. Moving hands over the buffer and avoids a copy; out is not used afterwards.
  cp1252Out = std::move(out);
  return true;
}
