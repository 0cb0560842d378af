/*
 * Builds the in-app guide's text: the numbered workflow steps, in a variant for starting from an
 * existing catalog or from a folder of RAW files, and the reference sections of topics and
 * explanations. makeSteps and makeReference assemble the localized content, and guideSteps and
 * guideReference cache what they build per interface language, so later calls return the same
 * vectors. Each step pairs a title, a subtitle, three instructions, a completion note, an action
 * label and a GuideDestination that the workflow model hands to its navigation handler when the
 * action button is pressed.
 */
#include "app/guide/guide_steps.h"

#include <map>
#include <utility>

#include "app/kit/localization.h"

namespace orvane::guide {

namespace {

// Both variants produce seven steps in the same order (profile, photos, choices, start, export,
// review, learning); only the photos, choices and export steps differ in wording, and the photos
// step also differs in its destination. Keeping the count equal lets a selected index mean the
// same position in either variant.
std::vector<GuideStep> makeSteps(bool catalog) {
    using D = GuideDestination;
    // Localized once and reused as the action label of the last four steps, which all lead to the
    // projects list.
    const QString openProjects = kit::localized("Deschide Proiecte");
    std::vector<GuideStep> steps;
    // The first step is shared by both variants and sends the user to the profiles page.
    steps.push_back(
        {kit::localized("Pregătește profilul"),
         kit::localized("O singură dată, apoi îl refolosești la fiecare eveniment."),
         {kit::localized(
              "În Profiluri AI, apasă Profil nou. Un profil Instant e gata imediat, cu stil neutru sau cu un "
              "preset al tău, fără nimic de antrenat."),
          kit::localized("Pentru stilul tău, alege Profil AI și importă cataloagele Lightroom cu fotografii editate de "
                         "tine; din ele învață aplicația cum editezi."),
          kit::localized("Dacă ai deja un profil gata, treci mai departe.")},
         kit::localized("Ai un profil construit, disponibil la crearea proiectului."),
         kit::localized("Deschide Profiluri AI"),
         D::profiles});
    // The catalog variant points the user at the external catalog application; the folder variant
    // sends them straight to New Project, since no import is needed first.
    if (catalog)
        steps.push_back(
            {kit::localized("Pregătește fotografiile"),
             kit::localized("Pornești de la catalogul în care lucrezi deja în Lightroom."),
             {kit::localized("Importă fotografiile evenimentului în Lightroom, ca de obicei."),
              kit::localized("Verifică dacă RAW-urile originale sunt disponibile și discul este conectat."),
              kit::localized("Reține catalogul acestui eveniment: îl vei selecta la Proiect nou. Nu este catalogul "
                             "folosit pentru antrenare.")},
             kit::localized("Fotografiile evenimentului sunt în catalog și RAW-urile sunt accesibile."),
             kit::localized("Deschide Lightroom"),
             D::lightroom});
    else
        steps.push_back(
            {kit::localized("Pregătește fotografiile"),
             kit::localized("Pornești direct de la un folder cu fotografii RAW."),
             {kit::localized("Pune fotografiile evenimentului într-un folder ușor de identificat. Sunt incluse și "
                             "subfolderele."),
              kit::localized("Conectează discul și păstrează RAW-urile în aceeași locație cât lucrezi la proiect."),
              kit::localized("La Proiect nou, selectează Folder cu RAW-uri. Nu este necesar să imporți mai întâi "
                             "fotografiile într-un catalog.")},
             kit::localized("Ai un folder accesibil, gata de ales ca sursă a proiectului."),
             kit::localized("Deschide Proiect nou"),
             D::newProject});
    // Both instruction sets are built before the choice so the ternary below can pick one array of
    // three; the catalog set mentions folder selection and extra features, the folder set mentions
    // dragging the folder onto the window.
    const std::array<QString, 3> chooseCatalog{
        kit::localized(
            "Apasă Proiect nou și alege catalogul Lightroom al evenimentului. Dă proiectului un nume, dacă vrei altul "
            "decât cel propus."),
        kit::localized("Bifează folderele de editat și alege Toate sau Doar fără editări."),
        kit::localized(
            "Alege profilul și Nivelul de automatizare (Fără, Recomandat sau Complet). La Funcții suplimentare găsești "
            "îndreptarea, decuparea și retușul pielii.")};
    const std::array<QString, 3> chooseFolder{
        kit::localized("Trage folderul evenimentului pe fereastra aplicației, sau alege Folder cu RAW-uri în Proiect "
                       "nou. Verifică "
                       "numărul fotografiilor găsite."),
        kit::localized("Dă proiectului un nume, dacă vrei altul decât cel propus."),
        kit::localized("Alege profilul și Nivelul de automatizare (Fără, Recomandat sau Complet).")};
    // The choices step is the same in both variants apart from its three instructions.
    steps.push_back({kit::localized("Alege fotografiile și setările"),
                     kit::localized("Totul într-o singură fereastră: Proiect nou."),
                     catalog ? chooseCatalog : chooseFolder,
                     kit::localized("Ai ales fotografiile, profilul și cât de mult se face automat."),
                     kit::localized("Deschide Proiect nou"), D::newProject});
    // Starting the edit shares one wording across variants; its action opens the projects list,
    // where progress, pause and retries happen.
    steps.push_back(
        {kit::localized("Pornește editarea"),
         kit::localized("Un singur buton creează proiectul și începe procesarea."),
         {kit::localized("Apasă Pornește editarea. Proiectul se creează și procesarea începe imediat."),
          kit::localized("Dacă vrei să se termine mai repede, activează Prioritizează editarea: folosește mai multe "
                         "resurse ale calculatorului, iar celelalte programe pot merge mai greu cât durează."),
          kit::localized("Urmărești progresul în proiect. Poți pune pauză și relua; dacă apar fotografii eșuate, "
                         "verifică discul și reîncearcă-le.")},
         kit::localized("Procesarea este terminată. Editările sunt pregătite pentru export."),
         openProjects,
         D::projects});
    // The export wording differs by source. A catalog project writes adjustments into the catalog
    // after a backup, with the catalog application closed and reopened. A folder project writes
    // XMP sidecars that the catalog application reads from next to the RAW files.
    if (catalog)
        steps.push_back(
            {kit::localized("Exportă în Lightroom"),
             kit::localized("Acest pas face vizibile editările calculate în catalog."),
             {kit::localized("După procesare, apasă Export în Lightroom din proiect."),
              kit::localized(
                  "Dacă Lightroom este deschis, confirmă închiderea lui. Aplicația face mai întâi o copie de "
                  "siguranță a catalogului."),
              kit::localized("Ajustările se scriu în catalog, apoi Lightroom se redeschide pe același catalog.")},
             kit::localized("Lightroom afișează editările. Poți trece la verificare."),
             openProjects,
             D::projects});
    else
        steps.push_back(
            {kit::localized("Exportă în Lightroom"),
             kit::localized("Pentru un proiect din folder, exportul scrie fișiere XMP."),
             {kit::localized("După procesare, apasă Export în Lightroom și verifică folderul de ieșire."),
              kit::localized("Lightroom citește XMP-ul când este lângă RAW și are același nume. Alege acel folder la "
                             "export; XMP-urile existente se îmbină."),
              kit::localized("Importă RAW-urile în Lightroom sau, dacă sunt deja în catalog, selectează fotografiile "
                             "proiectului și folosește Metadata → Read Metadata from Files.")},
             kit::localized("Lightroom a citit XMP-urile și afișează editările proiectului."),
             openProjects,
             D::projects});
    // The review step explains the loop back to global adjustments and re-editing, for corrections
    // that apply to the whole project.
    steps.push_back(
        {kit::localized("Verifică și ajustează"),
         kit::localized("Acum verifici în Lightroom rezultatul exportat."),
         {kit::localized(
              "În Lightroom, verifică fotografii din mai multe momente ale evenimentului: interior, exterior "
              "și lumină dificilă."),
          kit::localized("Dacă întregul proiect este prea întunecat sau prea cald, revino la Ajustări globale în "
                         "Vendrel."),
          kit::localized("Apasă Reeditează pentru a aplica noile valori. Pentru schimbări pe o singură fotografie, "
                         "lucrează direct în Lightroom. Versiunile anterioare sunt în Istoric.")},
         kit::localized("Ai verificat rezultatul și ai făcut corecturile finale."),
         openProjects,
         D::projects});
    // The optional last step covers training the profile from the user's final edits, and for
    // folder projects which catalog to pick.
    steps.push_back(
        {kit::localized("Învață din rezultat"),
         kit::localized("Opțional, după corecturile finale și livrare."),
         {kit::localized("Finalizează corecturile în Lightroom și exportă fotografiile pe care le livrezi."),
          kit::localized("În proiect, folosește Învață din acest proiect sau bannerul care anunță fotografiile "
                         "exportate din Lightroom."),
          kit::localized("Verifică profilul ales înainte de antrenare. Pentru proiectele din folder, alege catalogul "
                         "Lightroom în care ai făcut corecturile.")},
         kit::localized("Profilul poate folosi editările tale finale la antrenare."),
         openProjects,
         D::projects});
    // Returned by value; the caller stores it in its cache map.
    return steps;
}

// Each section holds a title, a symbol name for the icon painter and a list of title and text
// pairs; the fourth section carries an extra true flag after its entries.
std::vector<GuideSection> makeReference() {
    // The order here is the order the reference shows its sections.
    return {
        {kit::localized("Editare"),
         QStringLiteral("slider.horizontal.3"),
         {{kit::localized("Nivel de automatizare"),
           kit::localized(
               "Fără: doar editarea de bază (expunere și temperatură). Recomandat: adaugă corecția obiectivului și "
               "reducerea zgomotului. Complet: activează toate funcțiile automate. Le poți alege una câte una la "
               "Funcții suplimentare.")},
          {kit::localized("Corecție profil obiectiv"),
           kit::localized("Corectează distorsiunea și vignetarea obiectivului. În Lightroom se vede ca „Enable Profile "
                          "Corrections”.")},
          {kit::localized("Reducere zgomot"),
           kit::localized(
               "Reduce automat zgomotul la fotografiile făcute în lumină slabă, fără să atingă fotografiile curate.")},
          {kit::localized("Îndreptare"),
           kit::localized(
               "Îndreaptă fotografiile înclinate, doar când e clar că sunt strâmbe; restul rămân neatinse.")},
          {kit::localized("Decupare"), kit::localized("Alegi raportul dorit. „Raport original” păstrează formatul "
                                                      "fotografiei; „Decupare jos” e potrivită pentru "
                                                      "grupuri.")}}},
        {kit::localized("Retușare inteligentă · AI"),
         QStringLiteral("wand.and.stars"),
         {{kit::localized("Netezire piele"),
           kit::localized(
               "Netezește discret pielea feței. Intensitatea se reglează, iar în Lightroom o poți modifica ulterior.")},
          {kit::localized("Egalizează fețele"),
           kit::localized(
               "Echilibrează luminozitatea fotografiilor după fețele din prim-plan, pentru un ten uniform în toată "
               "galeria.")},
          {kit::localized("Albire dinți"),
           kit::localized("Albește discret dinții la fotografiile cu zâmbet, cu intensitate reglabilă.")},
          {kit::localized("Reîncadrare inteligentă"),
           kit::localized(
               "Reîncadrează fotografiile pentru o compoziție mai echilibrată, fără să taie persoanele din cadru.")}}},
        {kit::localized("Cum se combină îndreptarea, reîncadrarea și decuparea"),
         QStringLiteral("square.on.square.dashed"),
         {{kit::localized("Împreună"),
           kit::localized(
               "Se pot folosi toate trei. Reîncadrarea inteligentă are prioritate față de decuparea standard.")},
          {kit::localized("Fără surprize"), kit::localized("Aplicația evită să taie persoanele din cadru; dacă o "
                                                           "modificare ar afecta compoziția, fotografia rămâne "
                                                           "cum ai făcut-o.")}}},
        {kit::localized("Ce să alegi, în trei situații"),
         QStringLiteral("lightbulb"),
         {{kit::localized("Galerie de nuntă, mod general"),
           kit::localized("Îndreptare da · Reîncadrare inteligentă da · Decupare „Raport original”.")},
          {kit::localized("Livrare cu raport fix (album, rețele sociale)"),
           kit::localized("Îndreptare da · Reîncadrare inteligentă nu · Decupare cu raportul dorit.")},
          {kit::localized("Portrete cu pielea de retușat"),
           kit::localized("Netezire piele da · Egalizează fețele da · Albire dinți după gust.")}},
         true},
        {kit::localized("Ajustări globale, Reeditează și istoric"),
         QStringLiteral("slider.horizontal.below.rectangle"),
         {{kit::localized("Ajustări globale"),
           kit::localized(
               "Se deblochează după prima editare: mai luminos, mai cald, contrast și altele. Se aplică la tot "
               "proiectul.")},
          {kit::localized("Reeditează"),
           kit::localized(
               "Aplică din nou ajustările la toate fotografiile și actualizează Lightroom, fără să procesezi iar "
               "fotografiile.")},
          {kit::localized("Istoric"),
           kit::localized(
               "La fiecare export se salvează setările proiectului. În Reeditează poți reveni la oricare versiune.")}}},
        {kit::localized("Îmbunătățește profilul"),
         QStringLiteral("brain.head.profile"),
         {{kit::localized("Cum se construiește"),
           kit::localized(
               "Imporți cataloage Lightroom cu fotografii editate de tine, iar aplicația învață stilul tău din ele.")},
          {kit::localized("Câte fotografii"),
           kit::localized(
               "Pentru rezultate bune: minim 500 de fotografii editate, din cel puțin 3 evenimente diferite.")},
          {kit::localized("Actualizare"),
           kit::localized("Poți actualiza profilul oricând, cu cataloage noi, ca să rămână la zi cu stilul tău.")}}},
        {kit::localized("Siguranța catalogului"),
         QStringLiteral("externaldrive.badge.timemachine"),
         {{kit::localized("Copie de siguranță"),
           kit::localized(
               "Înainte de fiecare scriere se face o copie a catalogului. O găsești în Setări → Copii de siguranță.")},
          {kit::localized("Lightroom închis"),
           kit::localized(
               "Catalogul se scrie cât Lightroom e închis; aplicația îl închide cu confirmarea ta și îl redeschide la "
               "final.")}}},
        {kit::localized("Ajutor și feedback"),
         QStringLiteral("questionmark.circle"),
         {{kit::localized("Spune-ne ce să îmbunătățim"),
           kit::localized("Din butonul Ajutor din bara laterală poți scrie oricând ce ți-ar fi util sau ce nu merge.")},
          {kit::localized("Timp scutit"),
           kit::localized("Pe pagina Acasă vezi o estimare a timpului scutit față de editarea manuală.")}}},
    };
}

}  // namespace

// The cache key pairs the interface language with the source variant, so a language switch builds
// a new set of steps instead of returning stale text. Entries are never erased, and std::map does
// not move its nodes when others are inserted, so a returned reference stays valid for the rest of
// the run.
const std::vector<GuideStep>& guideSteps(bool fromCatalog) {
    // Built in the interface's language, once per language (tests switch it; a run keeps one).
    static std::map<std::pair<kit::InterfaceLanguage, bool>, std::vector<GuideStep>> built;
    // The language is read on each call, so the check against the cache follows the current
    // interface language.
    const auto key = std::pair(kit::interfaceLanguage(), fromCatalog);
    auto found = built.find(key);
    // Built only on a cache miss; after that, each call with the same language and variant returns
    // the stored vector.
    if (found == built.end()) found = built.emplace(key, makeSteps(fromCatalog)).first;
    return found->second;
}

// Not cached: it is localized anew on every call, so it follows the current language without a
// map.
QString guideReferenceIntro() { return kit::localized("Deschide subiectul care te interesează."); }

// Same caching scheme as guideSteps, keyed only by language, since the reference does not depend
// on the project source.
const std::vector<GuideSection>& guideReference() {
    static std::map<kit::InterfaceLanguage, std::vector<GuideSection>> built;
    auto found = built.find(kit::interfaceLanguage());
    // emplace on a miss stores the sections; the iterator it returns gives the reference handed
    // back.
    if (found == built.end()) found = built.emplace(kit::interfaceLanguage(), makeReference()).first;
    return found->second;
}

}  // namespace orvane::guide
