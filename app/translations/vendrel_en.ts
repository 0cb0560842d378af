<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ro_RO">
<context>
    <name></name>
    <message id="Trimis ✓">
        <source></source>
        <translation>Sent ✓</translation>
    </message>
    <message id="Trimite">
        <source></source>
        <translation>Send</translation>
    </message>
    <message id="Nu s-a putut trimite acum (verifică internetul). Îl poți trimite prin e-mail sau îl poți copia.">
        <source></source>
        <translation>It could not be sent right now (check the internet connection). You can send it by e-mail or copy it.</translation>
    </message>
    <message id="Mulțumim! Mesajul a ajuns la dezvoltator.">
        <source></source>
        <translation>Thank you! The message has reached the developer.</translation>
    </message>
    <message id="Mesajul se trimite direct, fără cont sau aplicație de e-mail.">
        <source></source>
        <translation>The message is sent directly, with no account or e-mail app.</translation>
    </message>
    <message id="Spune-ne ce să îmbunătățim">
        <source></source>
        <translation>Tell us what to improve</translation>
    </message>
    <message id="Fiecare mesaj ajunge direct la dezvoltator.">
        <source></source>
        <translation>Every message goes straight to the developer.</translation>
    </message>
    <message id="Scrie aici ce ți-ar fi util, ce te încurcă sau ce lipsește…">
        <source></source>
        <translation>Write here what would help you, what gets in your way or what is missing…</translation>
    </message>
    <message id="Cum te contactăm (opțional): e-mail sau telefon">
        <source></source>
        <translation>How to reach you (optional): e-mail or phone</translation>
    </message>
    <message id="Include versiunea aplicației și a sistemului">
        <source></source>
        <translation>Include the app and system versions</translation>
    </message>
    <message id="Prin e-mail">
        <source></source>
        <translation>By e-mail</translation>
    </message>
    <message id="Copiază mesajul">
        <source></source>
        <translation>Copy the message</translation>
    </message>
    <message id="Anulează">
        <source></source>
        <translation>Cancel</translation>
    </message>
    <message id="Sau scrie-ne direct:">
        <source></source>
        <translation>Or write to us directly:</translation>
    </message>
    <message id="Deschide e-mailul">
        <source></source>
        <translation>Open the e-mail app</translation>
    </message>
    <message id="Copiat">
        <source></source>
        <translation>Copied</translation>
    </message>
    <message id="La prima utilizare">
        <source></source>
        <translation>On first use</translation>
    </message>
    <message id="Opțional, după livrare">
        <source></source>
        <translation>Optional, after delivery</translation>
    </message>
    <message id="Pasul %1: %2">
        <source></source>
        <translation>Step %1: %2</translation>
    </message>
    <message id="Sursa proiectului">
        <source></source>
        <translation>Project source</translation>
    </message>
    <message id="Catalog Lightroom">
        <source></source>
        <translation>Lightroom catalog</translation>
    </message>
    <message id="Folder cu RAW-uri">
        <source></source>
        <translation>RAW folder</translation>
    </message>
    <message id="Înapoi">
        <source></source>
        <translation>Back</translation>
    </message>
    <message id="Poziția în ghid">
        <source></source>
        <translation>Position in the guide</translation>
    </message>
    <message id="La finalul acestui pas">
        <source></source>
        <translation>At the end of this step</translation>
    </message>
    <message id="Extins">
        <source></source>
        <translation>Expanded</translation>
    </message>
    <message id="Restrâns">
        <source></source>
        <translation>Collapsed</translation>
    </message>
    <message id="Ghid de utilizare">
        <source></source>
        <translation>User guide</translation>
    </message>
    <message id="Urmează pașii în ordine sau alege unde ai rămas.">
        <source></source>
        <translation>Follow the steps in order or pick up where you left off.</translation>
    </message>
    <message id="Pas cu pas">
        <source></source>
        <translation>Step by step</translation>
    </message>
    <message id="Opțiuni și sfaturi">
        <source></source>
        <translation>Options and tips</translation>
    </message>
    <message id="Secțiunea ghidului">
        <source></source>
        <translation>Guide section</translation>
    </message>
    <message id="Deschide Proiecte">
        <source></source>
        <translation>Open Projects</translation>
    </message>
    <message id="Pregătește profilul">
        <source></source>
        <translation>Prepare the profile</translation>
    </message>
    <message id="O singură dată, apoi îl refolosești la fiecare eveniment.">
        <source></source>
        <translation>Only once, then you reuse it for every event.</translation>
    </message>
    <message id="În Profiluri AI, apasă Profil nou. Un profil Instant e gata imediat, cu stil neutru sau cu un preset al tău, fără nimic de antrenat.">
        <source></source>
        <translation>In AI profiles, click New profile. An Instant profile is ready at once, with a neutral style or one of your presets, with nothing to train.</translation>
    </message>
    <message id="Pentru stilul tău, alege Profil AI și importă cataloagele Lightroom cu fotografii editate de tine; din ele învață aplicația cum editezi.">
        <source></source>
        <translation>For your own style, choose AI Profile and import the Lightroom catalogs with photos you edited; the app learns from them how you edit.</translation>
    </message>
    <message id="Dacă ai deja un profil gata, treci mai departe.">
        <source></source>
        <translation>If you already have a profile ready, move on.</translation>
    </message>
    <message id="Ai un profil construit, disponibil la crearea proiectului.">
        <source></source>
        <translation>You have a built profile, available when you create the project.</translation>
    </message>
    <message id="Deschide Profiluri AI">
        <source></source>
        <translation>Open AI profiles</translation>
    </message>
    <message id="Pregătește fotografiile">
        <source></source>
        <translation>Prepare the photos</translation>
    </message>
    <message id="Pornești de la catalogul în care lucrezi deja în Lightroom.">
        <source></source>
        <translation>You start from the catalog you already work in in Lightroom.</translation>
    </message>
    <message id="Importă fotografiile evenimentului în Lightroom, ca de obicei.">
        <source></source>
        <translation>Import the event&apos;s photos into Lightroom, as usual.</translation>
    </message>
    <message id="Verifică dacă RAW-urile originale sunt disponibile și discul este conectat.">
        <source></source>
        <translation>Check that the original RAW files are available and the disk is connected.</translation>
    </message>
    <message id="Reține catalogul acestui eveniment: îl vei selecta la Proiect nou. Nu este catalogul folosit pentru antrenare.">
        <source></source>
        <translation>Note this event&apos;s catalog: you will select it in New project. It is not the catalog used for training.</translation>
    </message>
    <message id="Fotografiile evenimentului sunt în catalog și RAW-urile sunt accesibile.">
        <source></source>
        <translation>The event&apos;s photos are in the catalog and the RAW files are reachable.</translation>
    </message>
    <message id="Deschide Lightroom">
        <source></source>
        <translation>Open Lightroom</translation>
    </message>
    <message id="Pornești direct de la un folder cu fotografii RAW.">
        <source></source>
        <translation>You start straight from a folder of RAW photos.</translation>
    </message>
    <message id="Pune fotografiile evenimentului într-un folder ușor de identificat. Sunt incluse și subfolderele.">
        <source></source>
        <translation>Put the event&apos;s photos in a folder that is easy to find. Subfolders are included too.</translation>
    </message>
    <message id="Conectează discul și păstrează RAW-urile în aceeași locație cât lucrezi la proiect.">
        <source></source>
        <translation>Connect the disk and keep the RAW files in the same place while you work on the project.</translation>
    </message>
    <message id="La Proiect nou, selectează Folder cu RAW-uri. Nu este necesar să imporți mai întâi fotografiile într-un catalog.">
        <source></source>
        <translation>In New project, select RAW folder. There is no need to import the photos into a catalog first.</translation>
    </message>
    <message id="Ai un folder accesibil, gata de ales ca sursă a proiectului.">
        <source></source>
        <translation>You have a reachable folder, ready to choose as the project&apos;s source.</translation>
    </message>
    <message id="Deschide Proiect nou">
        <source></source>
        <translation>Open New project</translation>
    </message>
    <message id="Apasă Proiect nou și alege catalogul Lightroom al evenimentului. Dă proiectului un nume, dacă vrei altul decât cel propus.">
        <source></source>
        <translation>Click New project and choose the event&apos;s Lightroom catalog. Give the project a name if you want another than the one proposed.</translation>
    </message>
    <message id="Bifează folderele de editat și alege Toate sau Doar fără editări.">
        <source></source>
        <translation>Tick the folders to edit and choose All or Only unedited.</translation>
    </message>
    <message id="Alege profilul și Nivelul de automatizare (Fără, Recomandat sau Complet). La Funcții suplimentare găsești îndreptarea, decuparea și retușul pielii.">
        <source></source>
        <translation>Choose the profile and the Automation level (None, Recommended or Complete). Under Extra features you find straightening, cropping and skin retouching.</translation>
    </message>
    <message id="Trage folderul evenimentului pe fereastra aplicației, sau alege Folder cu RAW-uri în Proiect nou. Verifică numărul fotografiilor găsite.">
        <source></source>
        <translation>Drag the event&apos;s folder onto the app window, or choose RAW folder in New project. Check the number of photos found.</translation>
    </message>
    <message id="Dă proiectului un nume, dacă vrei altul decât cel propus.">
        <source></source>
        <translation>Give the project a name if you want another than the one proposed.</translation>
    </message>
    <message id="Alege profilul și Nivelul de automatizare (Fără, Recomandat sau Complet).">
        <source></source>
        <translation>Choose the profile and the Automation level (None, Recommended or Complete).</translation>
    </message>
    <message id="Alege fotografiile și setările">
        <source></source>
        <translation>Choose the photos and the settings</translation>
    </message>
    <message id="Totul într-o singură fereastră: Proiect nou.">
        <source></source>
        <translation>All in one window: New project.</translation>
    </message>
    <message id="Ai ales fotografiile, profilul și cât de mult se face automat.">
        <source></source>
        <translation>You have chosen the photos, the profile and how much is done automatically.</translation>
    </message>
    <message id="Pornește editarea">
        <source></source>
        <translation>Start editing</translation>
    </message>
    <message id="Un singur buton creează proiectul și începe procesarea.">
        <source></source>
        <translation>One button creates the project and starts processing.</translation>
    </message>
    <message id="Apasă Pornește editarea. Proiectul se creează și procesarea începe imediat.">
        <source></source>
        <translation>Click Start editing. The project is created and processing starts at once.</translation>
    </message>
    <message id="Dacă vrei să se termine mai repede, activează Prioritizează editarea: folosește mai multe resurse ale calculatorului, iar celelalte programe pot merge mai greu cât durează.">
        <source></source>
        <translation>If you want it to finish sooner, turn on Prioritise editing: it uses more of the computer&apos;s resources, and other programs may run slower meanwhile.</translation>
    </message>
    <message id="Urmărești progresul în proiect. Poți pune pauză și relua; dacă apar fotografii eșuate, verifică discul și reîncearcă-le.">
        <source></source>
        <translation>Follow the progress in the project. You can pause and resume; if some photos fail, check the disk and retry them.</translation>
    </message>
    <message id="Procesarea este terminată. Editările sunt pregătite pentru export.">
        <source></source>
        <translation>Processing is finished. The edits are ready for export.</translation>
    </message>
    <message id="Exportă în Lightroom">
        <source></source>
        <translation>Export to Lightroom</translation>
    </message>
    <message id="Acest pas face vizibile editările calculate în catalog.">
        <source></source>
        <translation>This step makes the computed edits visible in the catalog.</translation>
    </message>
    <message id="După procesare, apasă Export în Lightroom din proiect.">
        <source></source>
        <translation>After processing, click Export to Lightroom in the project.</translation>
    </message>
    <message id="Dacă Lightroom este deschis, confirmă închiderea lui. Aplicația face mai întâi o copie de siguranță a catalogului.">
        <source></source>
        <translation>If Lightroom is open, confirm closing it. The app first makes a backup of the catalog.</translation>
    </message>
    <message id="Ajustările se scriu în catalog, apoi Lightroom se redeschide pe același catalog.">
        <source></source>
        <translation>The adjustments are written into the catalog, then Lightroom reopens on the same catalog.</translation>
    </message>
    <message id="Lightroom afișează editările. Poți trece la verificare.">
        <source></source>
        <translation>Lightroom shows the edits. You can move on to reviewing them.</translation>
    </message>
    <message id="Pentru un proiect din folder, exportul scrie fișiere XMP.">
        <source></source>
        <translation>For a folder project, the export writes XMP files.</translation>
    </message>
    <message id="După procesare, apasă Export în Lightroom și verifică folderul de ieșire.">
        <source></source>
        <translation>After processing, click Export to Lightroom and check the output folder.</translation>
    </message>
    <message id="Lightroom citește XMP-ul când este lângă RAW și are același nume. Alege acel folder la export; XMP-urile existente se îmbină.">
        <source></source>
        <translation>Lightroom reads the XMP when it sits next to the RAW file with the same name. Choose that folder when exporting; existing XMP files are merged.</translation>
    </message>
    <message id="Importă RAW-urile în Lightroom sau, dacă sunt deja în catalog, selectează fotografiile proiectului și folosește Metadata → Read Metadata from Files.">
        <source></source>
        <translation>Import the RAW files into Lightroom or, if they are already in the catalog, select the project&apos;s photos and use Metadata → Read Metadata from Files.</translation>
    </message>
    <message id="Lightroom a citit XMP-urile și afișează editările proiectului.">
        <source></source>
        <translation>Lightroom has read the XMP files and shows the project&apos;s edits.</translation>
    </message>
    <message id="Verifică și ajustează">
        <source></source>
        <translation>Review and adjust</translation>
    </message>
    <message id="Acum verifici în Lightroom rezultatul exportat.">
        <source></source>
        <translation>Now you review the exported result in Lightroom.</translation>
    </message>
    <message id="În Lightroom, verifică fotografii din mai multe momente ale evenimentului: interior, exterior și lumină dificilă.">
        <source></source>
        <translation>In Lightroom, check photos from several moments of the event: indoors, outdoors and difficult light.</translation>
    </message>
    <message id="Dacă întregul proiect este prea întunecat sau prea cald, revino la Ajustări globale în Vendrel.">
        <source></source>
        <translation>If the whole project is too dark or too warm, go back to Global adjustments in Vendrel.</translation>
    </message>
    <message id="Apasă Reeditează pentru a aplica noile valori. Pentru schimbări pe o singură fotografie, lucrează direct în Lightroom. Versiunile anterioare sunt în Istoric.">
        <source></source>
        <translation>Click Re-edit to apply the new values. For changes to a single photo, work directly in Lightroom. Earlier versions are in History.</translation>
    </message>
    <message id="Ai verificat rezultatul și ai făcut corecturile finale.">
        <source></source>
        <translation>You have reviewed the result and made the final corrections.</translation>
    </message>
    <message id="Învață din rezultat">
        <source></source>
        <translation>Learn from the result</translation>
    </message>
    <message id="Opțional, după corecturile finale și livrare.">
        <source></source>
        <translation>Optional, after the final corrections and delivery.</translation>
    </message>
    <message id="Finalizează corecturile în Lightroom și exportă fotografiile pe care le livrezi.">
        <source></source>
        <translation>Finish the corrections in Lightroom and export the photos you deliver.</translation>
    </message>
    <message id="În proiect, folosește Învață din acest proiect sau bannerul care anunță fotografiile exportate din Lightroom.">
        <source></source>
        <translation>In the project, use Learn from this project or the banner that announces the photos exported from Lightroom.</translation>
    </message>
    <message id="Verifică profilul ales înainte de antrenare. Pentru proiectele din folder, alege catalogul Lightroom în care ai făcut corecturile.">
        <source></source>
        <translation>Check the chosen profile before training. For folder projects, choose the Lightroom catalog you made the corrections in.</translation>
    </message>
    <message id="Profilul poate folosi editările tale finale la antrenare.">
        <source></source>
        <translation>The profile can use your final edits for training.</translation>
    </message>
    <message id="Editare">
        <source></source>
        <translation>Editing</translation>
    </message>
    <message id="Nivel de automatizare">
        <source></source>
        <translation>Automation level</translation>
    </message>
    <message id="Fără: doar editarea de bază (expunere și temperatură). Recomandat: adaugă corecția obiectivului și reducerea zgomotului. Complet: activează toate funcțiile automate. Le poți alege una câte una la Funcții suplimentare.">
        <source></source>
        <translation>None: only the basic edit (exposure and temperature). Recommended: adds lens correction and noise reduction. Complete: turns on every automatic feature. You can pick them one by one under Extra features.</translation>
    </message>
    <message id="Corecție profil obiectiv">
        <source></source>
        <translation>Lens profile correction</translation>
    </message>
    <message id="Corectează distorsiunea și vignetarea obiectivului. În Lightroom se vede ca „Enable Profile Corrections”.">
        <source></source>
        <translation>Corrects the lens&apos;s distortion and vignetting. In Lightroom it shows as “Enable Profile Corrections”.</translation>
    </message>
    <message id="Reducere zgomot">
        <source></source>
        <translation>Noise reduction</translation>
    </message>
    <message id="Reduce automat zgomotul la fotografiile făcute în lumină slabă, fără să atingă fotografiile curate.">
        <source></source>
        <translation>Automatically reduces noise in photos taken in low light, without touching clean photos.</translation>
    </message>
    <message id="Îndreptare">
        <source></source>
        <translation>Straighten</translation>
    </message>
    <message id="Îndreaptă fotografiile înclinate, doar când e clar că sunt strâmbe; restul rămân neatinse.">
        <source></source>
        <translation>Straightens tilted photos, only when they are clearly crooked; the rest stay untouched.</translation>
    </message>
    <message id="Decupare">
        <source></source>
        <translation>Crop</translation>
    </message>
    <message id="Alegi raportul dorit. „Raport original” păstrează formatul fotografiei; „Decupare jos” e potrivită pentru grupuri.">
        <source></source>
        <translation>You choose the aspect ratio. “Original ratio” keeps the photo&apos;s format; “Crop at the bottom” suits groups.</translation>
    </message>
    <message id="Retușare inteligentă · AI">
        <source></source>
        <translation>Smart retouching · AI</translation>
    </message>
    <message id="Netezire piele">
        <source></source>
        <translation>Skin smoothing</translation>
    </message>
    <message id="Netezește discret pielea feței. Intensitatea se reglează, iar în Lightroom o poți modifica ulterior.">
        <source></source>
        <translation>Gently smooths the skin of faces. The strength is adjustable, and you can change it later in Lightroom.</translation>
    </message>
    <message id="Egalizează fețele">
        <source></source>
        <translation>Level faces</translation>
    </message>
    <message id="Echilibrează luminozitatea fotografiilor după fețele din prim-plan, pentru un ten uniform în toată galeria.">
        <source></source>
        <translation>Balances the photos&apos; brightness by the faces in the foreground, for an even complexion across the gallery.</translation>
    </message>
    <message id="Albire dinți">
        <source></source>
        <translation>Teeth whitening</translation>
    </message>
    <message id="Albește discret dinții la fotografiile cu zâmbet, cu intensitate reglabilă.">
        <source></source>
        <translation>Gently whitens teeth in smiling photos, with adjustable strength.</translation>
    </message>
    <message id="Reîncadrare inteligentă">
        <source></source>
        <translation>Smart reframing</translation>
    </message>
    <message id="Reîncadrează fotografiile pentru o compoziție mai echilibrată, fără să taie persoanele din cadru.">
        <source></source>
        <translation>Reframes the photos for a more balanced composition, without cutting off the people in the frame.</translation>
    </message>
    <message id="Cum se combină îndreptarea, reîncadrarea și decuparea">
        <source></source>
        <translation>How straightening, reframing and cropping combine</translation>
    </message>
    <message id="Împreună">
        <source></source>
        <translation>Together</translation>
    </message>
    <message id="Se pot folosi toate trei. Reîncadrarea inteligentă are prioritate față de decuparea standard.">
        <source></source>
        <translation>All three can be used. Smart reframing takes precedence over the standard crop.</translation>
    </message>
    <message id="Fără surprize">
        <source></source>
        <translation>No surprises</translation>
    </message>
    <message id="Aplicația evită să taie persoanele din cadru; dacă o modificare ar afecta compoziția, fotografia rămâne cum ai făcut-o.">
        <source></source>
        <translation>The app avoids cutting off the people in the frame; if a change would harm the composition, the photo stays as you took it.</translation>
    </message>
    <message id="Ce să alegi, în trei situații">
        <source></source>
        <translation>What to choose, in three situations</translation>
    </message>
    <message id="Galerie de nuntă, mod general">
        <source></source>
        <translation>Wedding gallery, general</translation>
    </message>
    <message id="Îndreptare da · Reîncadrare inteligentă da · Decupare „Raport original”.">
        <source></source>
        <translation>Straighten yes · Smart reframing yes · Crop “Original ratio”.</translation>
    </message>
    <message id="Livrare cu raport fix (album, rețele sociale)">
        <source></source>
        <translation>Delivery at a fixed ratio (album, social media)</translation>
    </message>
    <message id="Îndreptare da · Reîncadrare inteligentă nu · Decupare cu raportul dorit.">
        <source></source>
        <translation>Straighten yes · Smart reframing no · Crop at the wanted ratio.</translation>
    </message>
    <message id="Portrete cu pielea de retușat">
        <source></source>
        <translation>Portraits with skin to retouch</translation>
    </message>
    <message id="Netezire piele da · Egalizează fețele da · Albire dinți după gust.">
        <source></source>
        <translation>Skin smoothing yes · Level faces yes · Teeth whitening to taste.</translation>
    </message>
    <message id="Ajustări globale, Reeditează și istoric">
        <source></source>
        <translation>Global adjustments, Re-edit and history</translation>
    </message>
    <message id="Ajustări globale">
        <source></source>
        <translation>Global adjustments</translation>
    </message>
    <message id="Se deblochează după prima editare: mai luminos, mai cald, contrast și altele. Se aplică la tot proiectul.">
        <source></source>
        <translation>Unlocked after the first edit: brighter, warmer, contrast and more. It applies to the whole project.</translation>
    </message>
    <message id="Reeditează">
        <source></source>
        <translation>Re-edit</translation>
    </message>
    <message id="Aplică din nou ajustările la toate fotografiile și actualizează Lightroom, fără să procesezi iar fotografiile.">
        <source></source>
        <translation>Applies the adjustments to all photos again and updates Lightroom, without processing the photos again.</translation>
    </message>
    <message id="Istoric">
        <source></source>
        <translation>History</translation>
    </message>
    <message id="La fiecare export se salvează setările proiectului. În Reeditează poți reveni la oricare versiune.">
        <source></source>
        <translation>Every export saves the project&apos;s settings. In Re-edit you can go back to any version.</translation>
    </message>
    <message id="Îmbunătățește profilul">
        <source></source>
        <translation>Improve the profile</translation>
    </message>
    <message id="Cum se construiește">
        <source></source>
        <translation>How it is built</translation>
    </message>
    <message id="Imporți cataloage Lightroom cu fotografii editate de tine, iar aplicația învață stilul tău din ele.">
        <source></source>
        <translation>You import Lightroom catalogs with photos you edited, and the app learns your style from them.</translation>
    </message>
    <message id="Câte fotografii">
        <source></source>
        <translation>How many photos</translation>
    </message>
    <message id="Pentru rezultate bune: minim 500 de fotografii editate, din cel puțin 3 evenimente diferite.">
        <source></source>
        <translation>For good results: at least 500 edited photos from at least 3 different events.</translation>
    </message>
    <message id="Actualizare">
        <source></source>
        <translation>Update</translation>
    </message>
    <message id="Poți actualiza profilul oricând, cu cataloage noi, ca să rămână la zi cu stilul tău.">
        <source></source>
        <translation>You can update the profile at any time with new catalogs, so it keeps up with your style.</translation>
    </message>
    <message id="Siguranța catalogului">
        <source></source>
        <translation>Catalog safety</translation>
    </message>
    <message id="Copie de siguranță">
        <source></source>
        <translation>Backup</translation>
    </message>
    <message id="Înainte de fiecare scriere se face o copie a catalogului. O găsești în Setări → Copii de siguranță.">
        <source></source>
        <translation>Before every write a copy of the catalog is made. You find it in Settings → Backups.</translation>
    </message>
    <message id="Lightroom închis">
        <source></source>
        <translation>Lightroom closed</translation>
    </message>
    <message id="Catalogul se scrie cât Lightroom e închis; aplicația îl închide cu confirmarea ta și îl redeschide la final.">
        <source></source>
        <translation>The catalog is written while Lightroom is closed; the app closes it with your confirmation and reopens it at the end.</translation>
    </message>
    <message id="Ajutor și feedback">
        <source></source>
        <translation>Help and feedback</translation>
    </message>
    <message id="Din butonul Ajutor din bara laterală poți scrie oricând ce ți-ar fi util sau ce nu merge.">
        <source></source>
        <translation>With the Help button in the sidebar you can write at any time what would help you or what does not work.</translation>
    </message>
    <message id="Timp scutit">
        <source></source>
        <translation>Time saved</translation>
    </message>
    <message id="Pe pagina Acasă vezi o estimare a timpului scutit față de editarea manuală.">
        <source></source>
        <translation>On the Home page you see an estimate of the time saved compared with editing by hand.</translation>
    </message>
    <message id="Deschide subiectul care te interesează.">
        <source></source>
        <translation>Open the topic you are interested in.</translation>
    </message>
    <message id="Pasul %1 din %2">
        <source></source>
        <translation>Step %1 of %2</translation>
    </message>
    <message id="Reia ghidul">
        <source></source>
        <translation>Restart the guide</translation>
    </message>
    <message id="Continuă">
        <source></source>
        <translation>Continue</translation>
    </message>
    <message id="NOAPTE BUNĂ">
        <source></source>
        <translation>GOOD NIGHT</translation>
    </message>
    <message id="BUNĂ DIMINEAȚA">
        <source></source>
        <translation>GOOD MORNING</translation>
    </message>
    <message id="BUNĂ ZIUA">
        <source></source>
        <translation>GOOD AFTERNOON</translation>
    </message>
    <message id="BUNĂ SEARA">
        <source></source>
        <translation>GOOD EVENING</translation>
    </message>
    <message id="economisite · %1 fotografii în %2">
        <source></source>
        <translation>saved · %1 photos in %2</translation>
    </message>
    <message id="Ce facem azi?">
        <source></source>
        <translation>What shall we do today?</translation>
    </message>
    <message id="Editezi o nuntă întreagă în câteva minute.">
        <source></source>
        <translation>Edit a whole wedding in a few minutes.</translation>
    </message>
    <message id="Proiect nou">
        <source></source>
        <translation>New project</translation>
    </message>
    <message id="Începe să editezi">
        <source></source>
        <translation>Start editing</translation>
    </message>
    <message id="%lld fotografii" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%lld photo</numerusform>
            <numerusform>%lld photos</numerusform>
        </translation>
    </message>
    <message id="Alegi fotografiile">
        <source></source>
        <translation>Choose the photos</translation>
    </message>
    <message id="Alegi nunta din catalogul Lightroom.">
        <source></source>
        <translation>Pick the wedding from the Lightroom catalog.</translation>
    </message>
    <message id="Se editează singur">
        <source></source>
        <translation>It edits itself</translation>
    </message>
    <message id="Vendrel aplică profilul AI pe toate fotografiile.">
        <source></source>
        <translation>Vendrel applies the AI profile to every photo.</translation>
    </message>
    <message id="Le trimiți în Lightroom">
        <source></source>
        <translation>Send them to Lightroom</translation>
    </message>
    <message id="Revizuiești rezultatele și livrezi mai rapid.">
        <source></source>
        <translation>Review the results and deliver sooner.</translation>
    </message>
    <message id="Vezi toate">
        <source></source>
        <translation>See all</translation>
    </message>
    <message id="Estimare: aproximativ 40 de secunde de editare manuală per fotografie de nuntă (valoare medie raportată în industrie), minus timpul în care aplicația a lucrat.">
        <source></source>
        <translation>Estimate: about 40 seconds of manual editing per wedding photo (an average reported in the industry), minus the time the app worked.</translation>
    </message>
    <message id="Alegi nunta din catalogul Lightroom">
        <source></source>
        <translation>Pick the wedding from the Lightroom catalog</translation>
    </message>
    <message id="Încă nu ai proiecte.">
        <source></source>
        <translation>No projects yet.</translation>
    </message>
    <message id="Bine ai venit">
        <source></source>
        <translation>Welcome</translation>
    </message>
    <message id="Trei pași și fotografiile tale sunt gata.">
        <source></source>
        <translation>Three steps and your photos are ready.</translation>
    </message>
    <message id="Am înțeles">
        <source></source>
        <translation>Got it</translation>
    </message>
    <message id="Lr">
        <source></source>
        <translation>Lr</translation>
    </message>
    <message id="Nume">
        <source></source>
        <translation>Name</translation>
    </message>
    <message id="Recente">
        <source></source>
        <translation>Recent</translation>
    </message>
    <message id="Sortare">
        <source></source>
        <translation>Sort</translation>
    </message>
    <message id="Redenumește proiectul">
        <source></source>
        <translation>Rename the project</translation>
    </message>
    <message id="Numele este doar o etichetă; folderul RAW și XMP-urile nu se modifică.">
        <source></source>
        <translation>The name is only a label; the RAW folder and the XMP files do not change.</translation>
    </message>
    <message id="Redenumește">
        <source></source>
        <translation>Rename</translation>
    </message>
    <message id="Din catalog Lightroom">
        <source></source>
        <translation>From a Lightroom catalog</translation>
    </message>
    <message id="Din folder RAW">
        <source></source>
        <translation>From a RAW folder</translation>
    </message>
    <message id="Înapoi la %1">
        <source></source>
        <translation>Back to %1</translation>
    </message>
    <message id="Roșu">
        <source></source>
        <translation>Red</translation>
    </message>
    <message id="Portocaliu">
        <source></source>
        <translation>Orange</translation>
    </message>
    <message id="Verde">
        <source></source>
        <translation>Green</translation>
    </message>
    <message id="Albastru">
        <source></source>
        <translation>Blue</translation>
    </message>
    <message id="Violet">
        <source></source>
        <translation>Purple</translation>
    </message>
    <message id="Roz">
        <source></source>
        <translation>Pink</translation>
    </message>
    <message id="Grafit">
        <source></source>
        <translation>Graphite</translation>
    </message>
    <message id="…">
        <source></source>
        <translation>…</translation>
    </message>
    <message id="Închide">
        <source></source>
        <translation>Close</translation>
    </message>
    <message id="Revino la valoarea de bază">
        <source></source>
        <translation>Back to the base value</translation>
    </message>
    <message id="Importă cataloage">
        <source></source>
        <translation>Import catalogs</translation>
    </message>
    <message id="Cu cataloagele importate antrenezi profilul">
        <source></source>
        <translation>The imported catalogs train the profile</translation>
    </message>
    <message id="Alege profilul din meniu">
        <source></source>
        <translation>Choose the profile from the menu</translation>
    </message>
    <message id="Caută după nume sau folder">
        <source></source>
        <translation>Search by name or folder</translation>
    </message>
    <message id="Alege manual…">
        <source></source>
        <translation>Choose manually…</translation>
    </message>
    <message id="Importă">
        <source></source>
        <translation>Import</translation>
    </message>
    <message id="Cataloagele se copiază în aplicație (verificat SHA-256); originalele nu se modifică. Lightroom trebuie să fie închis.">
        <source></source>
        <translation>Catalogs are copied into the application (SHA-256 checked); the originals are not changed. Lightroom must be closed.</translation>
    </message>
    <message id="Doar importă, fără profil">
        <source></source>
        <translation>Only import, no profile</translation>
    </message>
    <message id="%1 din %2">
        <source></source>
        <translation>%1 of %2</translation>
    </message>
    <message id="același nume">
        <source></source>
        <translation>same name</translation>
    </message>
    <message id="Alt catalog cu același nume există în alt folder">
        <source></source>
        <translation>Another catalog with the same name is in another folder</translation>
    </message>
    <message id="importat">
        <source></source>
        <translation>imported</translation>
    </message>
    <message id="nu se poate citi">
        <source></source>
        <translation>cannot be read</translation>
    </message>
    <message id="%1 fotografii valide">
        <source></source>
        <translation>%1 valid photos</translation>
    </message>
    <message id="fără fotografii valide">
        <source></source>
        <translation>no valid photos</translation>
    </message>
    <message id="din %1 · Smart Preview">
        <source></source>
        <translation>of %1 · Smart Preview</translation>
    </message>
    <message id="din %1 RAW">
        <source></source>
        <translation>of %1 RAW</translation>
    </message>
    <message id="%1 fără RAW pe disc">
        <source></source>
        <translation>%1 without RAW on disk</translation>
    </message>
    <message id="%1 editate, fără RAW pe disc">
        <source></source>
        <translation>%1 edited, no RAW on disk</translation>
    </message>
    <message id="%1 RAW, needitate">
        <source></source>
        <translation>%1 RAW, unedited</translation>
    </message>
    <message id="Caut cataloagele Lightroom de pe calculator…">
        <source></source>
        <translation>Looking for Lightroom catalogs on this computer…</translation>
    </message>
    <message id="Analizez cataloagele: %1 din %2…">
        <source></source>
        <translation>Analysing catalogs: %1 of %2…</translation>
    </message>
    <message id="%1 cu fotografii valide de antrenare, din %2 găsite.">
        <source></source>
        <translation>%1 with valid training photos, of %2 found.</translation>
    </message>
    <message id="Debifează toate">
        <source></source>
        <translation>Untick all</translation>
    </message>
    <message id="Bifează toate">
        <source></source>
        <translation>Tick all</translation>
    </message>
    <message id="Nu am găsit niciun catalog. Folosește „Alege manual…”.">
        <source></source>
        <translation>No catalog found. Use “Choose manually…”.</translation>
    </message>
    <message id="Niciun rezultat pentru căutare.">
        <source></source>
        <translation>Nothing matches the search.</translation>
    </message>
    <message id="Arată și cataloagele fără fotografii valide (%1)">
        <source></source>
        <translation>Also show catalogs without valid photos (%1)</translation>
    </message>
    <message id="Importă (%1)">
        <source></source>
        <translation>Import (%1)</translation>
    </message>
    <message id="Alege un catalog Lightroom (.lrcat), cu Lightroom închis.">
        <source></source>
        <translation>Choose a Lightroom catalog (.lrcat), with Lightroom closed.</translation>
    </message>
    <message id="Profilul „%1” se actualizează cu editările tale finale">
        <source></source>
        <translation>The profile “%1” is updated with your final edits</translation>
    </message>
    <message id="Un profil se antrenează acum. Poți porni după ce se termină.">
        <source></source>
        <translation>A profile is training now. You can start once it has finished.</translation>
    </message>
    <message id="Alege catalogul Lightroom (.lrcat) în care ai corectat proiectul">
        <source></source>
        <translation>Choose the Lightroom catalog (.lrcat) you corrected the project in</translation>
    </message>
    <message id="Învață din acest proiect">
        <source></source>
        <translation>Learn from this project</translation>
    </message>
    <message id="După ce ai terminat corecturile în Lightroom, aplicația caută catalogul în care sunt fotografiile proiectului, îl adaugă la profil și reantrenează modelul. Lucrează în fundal: poți continua să folosești aplicația, iar progresul apare în bara din stânga. Lightroom poate rămâne deschis; salvează catalogul înainte (se scrie singur).">
        <source></source>
        <translation>Once you have finished the corrections in Lightroom, the app looks for the catalog that holds the project&apos;s photos, adds it to the profile and retrains the model. It works in the background: you can keep using the app, and the progress shows in the bar on the left. Lightroom can stay open; save the catalog first (it saves itself).</translation>
    </message>
    <message id="Alege catalogul…">
        <source></source>
        <translation>Choose the catalog…</translation>
    </message>
    <message id="Pornește">
        <source></source>
        <translation>Start</translation>
    </message>
    <message id="%1 cataloage · %2 fotografii utilizabile">
        <source></source>
        <translation>%1 catalogs · %2 usable photos</translation>
    </message>
    <message id="Folosit la antrenarea profilului ales">
        <source></source>
        <translation>Used to train the chosen profile</translation>
    </message>
    <message id="Creează întâi un profil">
        <source></source>
        <translation>Create a profile first</translation>
    </message>
    <message id="fotografii din %1 cataloage">
        <source></source>
        <translation>photos from %1 catalogs</translation>
    </message>
    <message id="Elimini „%1” din Bibliotecă?">
        <source></source>
        <translation>Remove “%1” from the Library?</translation>
    </message>
    <message id="Elimini %1 cataloage din Bibliotecă?">
        <source></source>
        <translation>Remove %1 catalogs from the Library?</translation>
    </message>
    <message id="Copia catalogului (și trăsăturile calculate) se mută în Coș. Catalogul original nu e atins.">
        <source></source>
        <translation>The catalog&apos;s copy (and the computed features) moves to the Trash. The original catalog is not touched.</translation>
    </message>
    <message id="Elimină">
        <source></source>
        <translation>Remove</translation>
    </message>
    <message id="Trăsături %1/%2">
        <source></source>
        <translation>Features %1/%2</translation>
    </message>
    <message id="Validare %1/%2">
        <source></source>
        <translation>Validation %1/%2</translation>
    </message>
    <message id="Antrenare model final">
        <source></source>
        <translation>Training the final model</translation>
    </message>
    <message id="Actualizează profilul">
        <source></source>
        <translation>Update the profile</translation>
    </message>
    <message id="Importă catalog Lightroom">
        <source></source>
        <translation>Import a Lightroom catalog</translation>
    </message>
    <message id="Importă un catalog Lightroom ca să poți construi un profil.">
        <source></source>
        <translation>Import a Lightroom catalog to build a profile.</translation>
    </message>
    <message id="Recomandat: minim 500 de fotografii editate, din cel puțin 3 evenimente diferite.">
        <source></source>
        <translation>Recommended: at least 500 edited photos from at least 3 different events.</translation>
    </message>
    <message id="Apasă aici">
        <source></source>
        <translation>Click here</translation>
    </message>
    <message id="Caută catalog">
        <source></source>
        <translation>Search catalogs</translation>
    </message>
    <message id="Folosit">
        <source></source>
        <translation>Used</translation>
    </message>
    <message id="Catalog">
        <source></source>
        <translation>Catalog</translation>
    </message>
    <message id="Importat">
        <source></source>
        <translation>Imported</translation>
    </message>
    <message id="RAW">
        <source></source>
        <translation>RAW</translation>
    </message>
    <message id="Utilizabile">
        <source></source>
        <translation>Usable</translation>
    </message>
    <message id="Stare">
        <source></source>
        <translation>Status</translation>
    </message>
    <message id="Utilizabil = RAW pe disc, cu Exposure și Temperature în catalog.">
        <source></source>
        <translation>Usable = RAW on disk, with Exposure and Temperature in the catalog.</translation>
    </message>
    <message id="Un catalog = un eveniment la evaluare">
        <source></source>
        <translation>One catalog = one event in the evaluation</translation>
    </message>
    <message id="Arată și cataloagele cu fișiere lipsă (%1)">
        <source></source>
        <translation>Also show catalogs with missing files (%1)</translation>
    </message>
    <message id="Profilul pe care îl îmbunătățești">
        <source></source>
        <translation>The profile you are improving</translation>
    </message>
    <message id="Schimbă profilul">
        <source></source>
        <translation>Change profile</translation>
    </message>
    <message id="complet">
        <source></source>
        <translation>complete</translation>
    </message>
    <message id="%1 lipsă">
        <source></source>
        <translation>%1 missing</translation>
    </message>
    <message id="Vendrel procesează fotografii">
        <source></source>
        <translation>Vendrel is processing photos</translation>
    </message>
    <message id="Profilul proiectului nu are model construit.">
        <source></source>
        <translation>The project&apos;s profile has no built model.</translation>
    </message>
    <message id="Profilul proiectului nu mai există.">
        <source></source>
        <translation>The project&apos;s profile no longer exists.</translation>
    </message>
    <message id="Nu există fotografii editate de exportat.">
        <source></source>
        <translation>There are no edited photos to export.</translation>
    </message>
    <message id="%1 XMP-uri există deja">
        <source></source>
        <translation>%1 XMP files already exist</translation>
    </message>
    <message id="Se îmbină: ratingul, culorile, pick-urile și celelalte date (Photo Mechanic, Cullibrate etc.) rămân; se actualizează doar setările Develop. Un XMP care nu e al aplicației primește o singură dată o copie .xmp.bak-original.">
        <source></source>
        <translation>They are merged: the rating, colour labels, picks and other data (Photo Mechanic, Cullibrate and so on) stay; only the Develop settings are updated. An XMP the app did not write gets a one-time copy .xmp.bak-original.</translation>
    </message>
    <message id="Îmbină">
        <source></source>
        <translation>Merge</translation>
    </message>
    <message id="Catalogul nu mai există la locul lui: %1">
        <source></source>
        <translation>The catalog is no longer where it was: %1</translation>
    </message>
    <message id="Închid Lightroom?">
        <source></source>
        <translation>Close Lightroom?</translation>
    </message>
    <message id="Pentru a scrie în catalog, Lightroom trebuie să fie închis. Se închide acum și se redeschide singur la final; din catalog se face înainte o copie de siguranță.">
        <source></source>
        <translation>To write into the catalog, Lightroom must be closed. It closes now and reopens by itself at the end; a backup of the catalog is made first.</translation>
    </message>
    <message id="Închide și scrie">
        <source></source>
        <translation>Close and write</translation>
    </message>
    <message id="Se închide Lightroom…">
        <source></source>
        <translation>Closing Lightroom…</translation>
    </message>
    <message id="Lightroom nu s-a închis. Închide-l manual și încearcă din nou.">
        <source></source>
        <translation>Lightroom did not close. Close it yourself and try again.</translation>
    </message>
    <message id="Catalogul pare blocat">
        <source></source>
        <translation>The catalog seems locked</translation>
    </message>
    <message id="Lightroom nu rulează, dar catalogul are încă fișierul de blocare (de obicei după o închidere forțată). Continui scrierea? Se face întâi o copie de siguranță.">
        <source></source>
        <translation>Lightroom is not running, but the catalog still has its lock file (usually after a forced quit). Go on writing? A backup is made first.</translation>
    </message>
    <message id="Se redeschide Lightroom…">
        <source></source>
        <translation>Reopening Lightroom…</translation>
    </message>
    <message id="Nu am găsit un catalog Lightroom cu fotografiile acestui proiect. Alege-l manual, din „Învață din proiect”.">
        <source></source>
        <translation>No Lightroom catalog with this project&apos;s photos was found. Choose it yourself, from “Learn from the project”.</translation>
    </message>
    <message id="Modelul de bază lipsește din aplicație.">
        <source></source>
        <translation>The base model is missing from the app.</translation>
    </message>
    <message id="Caut catalogul…">
        <source></source>
        <translation>Looking for the catalog…</translation>
    </message>
    <message id="Verific catalogul…">
        <source></source>
        <translation>Checking the catalog…</translation>
    </message>
    <message id="Import catalogul…">
        <source></source>
        <translation>Importing the catalog…</translation>
    </message>
    <message id="Unele cataloage nu s-au importat:">
        <source></source>
        <translation>Some catalogs were not imported:</translation>
    </message>
    <message id="Nu am putut verifica actualizările: ">
        <source></source>
        <translation>Could not check for updates: </translation>
    </message>
    <message id="Actualizarea nu a fost instalată: ">
        <source></source>
        <translation>The update was not installed: </translation>
    </message>
    <message id="Adaugă o adresă HTTPS validă de actualizări, sau alege manual un fișier.">
        <source></source>
        <translation>Add a valid HTTPS update address, or choose a file yourself.</translation>
    </message>
    <message id="Ai deja ultima versiune (%1).">
        <source></source>
        <translation>You already have the latest version (%1).</translation>
    </message>
    <message id="Adresa de descărcare nu e validă.">
        <source></source>
        <translation>The download address is not valid.</translation>
    </message>
    <message id="Se descarcă versiunea %1…">
        <source></source>
        <translation>Downloading version %1…</translation>
    </message>
    <message id="Nu găsesc dosarul Descărcări.">
        <source></source>
        <translation>The Downloads folder cannot be found.</translation>
    </message>
    <message id="Aplicația nu rulează dintr-un dosar semnat.">
        <source></source>
        <translation>The app is not running from a signed folder.</translation>
    </message>
    <message id="Fișierul nu poate fi folosit: ">
        <source></source>
        <translation>The file cannot be used: </translation>
    </message>
    <message id="Versiunea %1 a fost descărcată">
        <source></source>
        <translation>Version %1 has been downloaded</translation>
    </message>
    <message id="Am descărcat versiunea %1 în Descărcări și am deschis dosarul. Dezarhiveaz-o, înlocuiește dosarul aplicației, apoi pornește din nou aplicația.">
        <source></source>
        <translation>Version %1 was downloaded to Downloads and the folder is open. Unpack it, replace the app&apos;s folder, then start the app again.</translation>
    </message>
    <message id="Versiunea %1">
        <source></source>
        <translation>Version %1</translation>
    </message>
    <message id="%n fotografii scrise în catalog" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%n photo written to the catalog</numerusform>
            <numerusform>%n photos written to the catalog</numerusform>
        </translation>
    </message>
    <message id=", %n negăsite în catalog" numerus="yes">
        <source></source>
        <translation>
            <numerusform>, %n not found in the catalog</numerusform>
            <numerusform>, %n not found in the catalog</numerusform>
        </translation>
    </message>
    <message id=" în %1 s. Copie de siguranță făcută (Setări → Copii de siguranță).">
        <source></source>
        <translation> in %1 s. Backup made (Settings → Backups).</translation>
    </message>
    <message id="%n XMP noi, " numerus="yes">
        <source></source>
        <translation>
            <numerusform>%n new XMP, </numerusform>
            <numerusform>%n new XMP, </numerusform>
        </translation>
    </message>
    <message id="%n actualizate" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%n updated</numerusform>
            <numerusform>%n updated</numerusform>
        </translation>
    </message>
    <message id="%n XMP-uri scrise" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%n XMP file written</numerusform>
            <numerusform>%n XMP files written</numerusform>
        </translation>
    </message>
    <message id="%n XMP-uri actualizate" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%n XMP file updated</numerusform>
            <numerusform>%n XMP files updated</numerusform>
        </translation>
    </message>
    <message id=", %n backup-uri" numerus="yes">
        <source></source>
        <translation>
            <numerusform>, %n backup</numerusform>
            <numerusform>, %n backups</numerusform>
        </translation>
    </message>
    <message id=" în %1 s.">
        <source></source>
        <translation> in %1 s.</translation>
    </message>
    <message id="Analizez fotografiile %1 din %2">
        <source></source>
        <translation>Analysing photos %1 of %2</translation>
    </message>
    <message id="Timp rămas:">
        <source></source>
        <translation>Time left:</translation>
    </message>
    <message id="Pregătesc analiza fotografiilor…">
        <source></source>
        <translation>Preparing the photo analysis…</translation>
    </message>
    <message id="Trăsături %lld/%lld">
        <source></source>
        <translation>Features %lld/%lld</translation>
    </message>
    <message id="Validare %lld/%lld">
        <source></source>
        <translation>Validation %lld/%lld</translation>
    </message>
    <message id="Aplicația nu a putut reporni: %1">
        <source></source>
        <translation>The app could not restart: %1</translation>
    </message>
    <message id="Editarea s-a terminat: %1 fotografii.">
        <source></source>
        <translation>Editing has finished: %1 photos.</translation>
    </message>
    <message id="%1 din %2 active">
        <source></source>
        <translation>%1 of %2 on</translation>
    </message>
    <message id="Deselectează grupul">
        <source></source>
        <translation>Deselect the group</translation>
    </message>
    <message id="Selectează grupul">
        <source></source>
        <translation>Select the group</translation>
    </message>
    <message id="Fără decupare">
        <source></source>
        <translation>No crop</translation>
    </message>
    <message id="Fotografiile nu se decupează.">
        <source></source>
        <translation>The photos are not cropped.</translation>
    </message>
    <message id="Raport original">
        <source></source>
        <translation>Original ratio</translation>
    </message>
    <message id="Păstrează strict raportul fotografiei originale, inclusiv la îndreptare și reîncadrare.">
        <source></source>
        <translation>Keeps the original photo&apos;s ratio exactly, straightening and reframing included.</translation>
    </message>
    <message id="Raport fix">
        <source></source>
        <translation>Fixed ratio</translation>
    </message>
    <message id="Format din listă, decupare centrată.">
        <source></source>
        <translation>A format from the list, centred crop.</translation>
    </message>
    <message id="Raport personalizat">
        <source></source>
        <translation>Custom ratio</translation>
    </message>
    <message id="Lățime : înălțime, și pe cadrele verticale.">
        <source></source>
        <translation>Width : height, on vertical frames too.</translation>
    </message>
    <message id="Decupare jos (grupuri)">
        <source></source>
        <translation>Crop at the bottom (groups)</translation>
    </message>
    <message id="Reduce spațiul de sub picioare și strânge lateral proporțional. Raportul original se păstrează.">
        <source></source>
        <translation>Reduces the space below the feet and tightens the sides in proportion. The original ratio is kept.</translation>
    </message>
    <message id="Bifează „Enable Profile Corrections” în Lightroom; profilul obiectivului îl alege Lightroom. Corectează distorsiunea și vignetarea.">
        <source></source>
        <translation>Ticks “Enable Profile Corrections” in Lightroom; Lightroom picks the lens profile. Corrects distortion and vignetting.</translation>
    </message>
    <message id="Aplică reducerea zgomotului de la ISO 1600 inclusiv și o crește progresiv la ISO mai mare; sub ISO 1600 rămâne cea din presetul tău.">
        <source></source>
        <translation>Applies noise reduction from ISO 1600 up and raises it gradually at higher ISO; below ISO 1600 your preset&apos;s stays.</translation>
    </message>
    <message id="Îndreaptă cadrele înclinate; doar cele cu linii lungi și clare, restul rămân neatinse.">
        <source></source>
        <translation>Straightens tilted frames; only those with long, clear lines, the rest stay untouched.</translation>
    </message>
    <message id="Reduce textura și claritatea pe fețe (fără ochi, sprâncene, buze); apare în Lightroom ca mască de pensulă, cu intensitate reglabilă.">
        <source></source>
        <translation>Reduces texture and clarity on faces (not eyes, eyebrows or lips); shows in Lightroom as a brush mask with adjustable strength.</translation>
    </message>
    <message id="Mască subiect">
        <source></source>
        <translation>Subject mask</translation>
    </message>
    <message id="Creează în Lightroom o mască pe persoanele din cadru, separată de fundal. Nu schimbă nimic singură: alegi tu în Lightroom ce ajustezi pe ea.">
        <source></source>
        <translation>Creates a mask in Lightroom on the people in the frame, apart from the background. It changes nothing by itself: you choose in Lightroom what to adjust with it.</translation>
    </message>
    <message id="Ajustează expunerea fiecărei fotografii după fețele din prim-planul ei, ca să ajungă la o luminozitate corectă a pielii; schimbă Exposure-ul fotografiei, fără măști.">
        <source></source>
        <translation>Adjusts each photo&apos;s exposure by the faces in its foreground, to reach a correct skin brightness; it changes the photo&apos;s Exposure, without masks.</translation>
    </message>
    <message id="La fotografiile cu zâmbet; apare în Lightroom ca mască de pensulă, cu intensitate reglabilă.">
        <source></source>
        <translation>On photos with a smile; shows in Lightroom as a brush mask with adjustable strength.</translation>
    </message>
    <message id="Strânge cadrul în jurul persoanelor (mai puțin spațiu deasupra) și scoate persoana tăiată de margine, fără să taie capete sau mâini. Are prioritate față de decuparea de mai jos.">
        <source></source>
        <translation>Tightens the frame around the people (less space above) and leaves out a person cut by the edge, without cutting heads or hands. It takes precedence over the crop below.</translation>
    </message>
    <message id="Afișează funcțiile beta">
        <source></source>
        <translation>Show beta features</translation>
    </message>
    <message id="Funcțiile beta sunt în testare: pot da rezultate mai puțin precise.">
        <source></source>
        <translation>Beta features are being tested: their results may be less accurate.</translation>
    </message>
    <message id="Textură">
        <source></source>
        <translation>Texture</translation>
    </message>
    <message id="Claritate">
        <source></source>
        <translation>Clarity</translation>
    </message>
    <message id="Ascuțime">
        <source></source>
        <translation>Sharpness</translation>
    </message>
    <message id="Intensitate">
        <source></source>
        <translation>Strength</translation>
    </message>
    <message id="Lățime : înălțime">
        <source></source>
        <translation>Width : height</translation>
    </message>
    <message id="Opțiuni suplimentare">
        <source></source>
        <translation>Extra options</translation>
    </message>
    <message id="Cum se combină?">
        <source></source>
        <translation>How do they combine?</translation>
    </message>
    <message id="Sunt bifate funcțiile folosite la prima editare; nu trebuie să le bifezi din nou. Debifează-le doar pe cele pe care vrei să le scoți, sau schimbă-le intensitatea.">
        <source></source>
        <translation>The features used in the first edit are ticked; you need not tick them again. Untick only those you want to drop, or change their strength.</translation>
    </message>
    <message id="Fără">
        <source></source>
        <translation>None</translation>
    </message>
    <message id="Recomandat">
        <source></source>
        <translation>Recommended</translation>
    </message>
    <message id="Complet">
        <source></source>
        <translation>Complete</translation>
    </message>
    <message id="Personalizat">
        <source></source>
        <translation>Custom</translation>
    </message>
    <message id="Corecție obiectiv">
        <source></source>
        <translation>Lens correction</translation>
    </message>
    <message id="Nicio funcție suplimentară">
        <source></source>
        <translation>No extra features</translation>
    </message>
    <message id="%1 și %2">
        <source></source>
        <translation>%1 and %2</translation>
    </message>
    <message id="corecția obiectivului">
        <source></source>
        <translation>lens correction</translation>
    </message>
    <message id="reducerea zgomotului">
        <source></source>
        <translation>noise reduction</translation>
    </message>
    <message id="îndreptarea">
        <source></source>
        <translation>straightening</translation>
    </message>
    <message id="netezirea pielii">
        <source></source>
        <translation>skin smoothing</translation>
    </message>
    <message id="masca subiectului">
        <source></source>
        <translation>the subject mask</translation>
    </message>
    <message id="Doar editarea de bază: expunere și temperatură">
        <source></source>
        <translation>Only the basic edit: exposure and temperature</translation>
    </message>
    <message id="Pe lângă editarea de bază, include %1">
        <source></source>
        <translation>Besides the basic edit, it includes %1</translation>
    </message>
    <message id="Personalizează">
        <source></source>
        <translation>Customise</translation>
    </message>
    <message id="Editarea pornește cu setările profilului. Mai jos poți adăuga sau opri funcții.">
        <source></source>
        <translation>Editing starts with the profile&apos;s settings. Below you can add or turn off features.</translation>
    </message>
    <message id="Cât de mult să facem automat?">
        <source></source>
        <translation>How much should be done automatically?</translation>
    </message>
    <message id="%1 fotografii vor fi editate cu profilul proiectului">
        <source></source>
        <translation>%1 photos will be edited with the project&apos;s profile</translation>
    </message>
    <message id="Fișierul ales nu este un preset Lightroom valid.">
        <source></source>
        <translation>The chosen file is not a valid Lightroom preset.</translation>
    </message>
    <message id="Trage un fișier preset Lightroom (.xmp).">
        <source></source>
        <translation>Drag a Lightroom preset file (.xmp).</translation>
    </message>
    <message id="Un profil se antrenează acum. Încearcă după ce se termină.">
        <source></source>
        <translation>A profile is training now. Try again once it has finished.</translation>
    </message>
    <message id="Stilul meu">
        <source></source>
        <translation>My style</translation>
    </message>
    <message id="Alege cum vrei să construiești profilul">
        <source></source>
        <translation>Choose how to build the profile</translation>
    </message>
    <message id="Aplicația învață stilul tău din cataloagele importate">
        <source></source>
        <translation>The app learns your style from the imported catalogs</translation>
    </message>
    <message id="Pornește imediat dintr-un preset Lightroom">
        <source></source>
        <translation>Start at once from a Lightroom preset</translation>
    </message>
    <message id=" fotografii de antrenare">
        <source></source>
        <translation> training photos</translation>
    </message>
    <message id=" fotografii. Pentru rezultate bune: minim 500, din cel puțin 3 evenimente diferite.">
        <source></source>
        <translation> photos. For good results: at least 500, from at least 3 different events.</translation>
    </message>
    <message id="Presetul tău: %1">
        <source></source>
        <translation>Your preset: %1</translation>
    </message>
    <message id="Se creează automat din editările tale din Lightroom.">
        <source></source>
        <translation>It is created automatically from your edits in Lightroom.</translation>
    </message>
    <message id="Neutru: aplicația corectează doar expunerea și culoarea. Cu cataloage Lightroom, stilul se creează din editările tale.">
        <source></source>
        <translation>Neutral: the app corrects only exposure and colour. With Lightroom catalogs, the style is created from your edits.</translation>
    </message>
    <message id="Profil profesional">
        <source></source>
        <translation>Professional profile</translation>
    </message>
    <message id="Profil instant">
        <source></source>
        <translation>Instant profile</translation>
    </message>
    <message id="Neutru (doar expunere și culoare)">
        <source></source>
        <translation>Neutral (exposure and colour only)</translation>
    </message>
    <message id="Profil nou">
        <source></source>
        <translation>New profile</translation>
    </message>
    <message id="Aplicația învață din fotografiile tale editate (cataloage Lightroom) și imită stilul tău. Cu cât ai mai multe, cu atât e mai precis; recomandat: minim 500, din cel puțin 3 evenimente.">
        <source></source>
        <translation>The app learns from your edited photos (Lightroom catalogs) and imitates your style. The more you have, the more accurate it is; recommended: at least 500, from at least 3 events.</translation>
    </message>
    <message id="Alegi un preset Lightroom și ești gata în câteva secunde, fără cataloage. Mai puțin personalizat decât cel profesional.">
        <source></source>
        <translation>You pick a Lightroom preset and are ready in a few seconds, without catalogs. Less personal than the professional one.</translation>
    </message>
    <message id="Creează">
        <source></source>
        <translation>Create</translation>
    </message>
    <message id="ex. Stilul meu">
        <source></source>
        <translation>e.g. My style</translation>
    </message>
    <message id="Stilul de bază">
        <source></source>
        <translation>Base style</translation>
    </message>
    <message id="Avansat">
        <source></source>
        <translation>Advanced</translation>
    </message>
    <message id="Revino la stilul automat">
        <source></source>
        <translation>Back to the automatic style</translation>
    </message>
    <message id="Alege fișier…">
        <source></source>
        <translation>Choose file…</translation>
    </message>
    <message id="Trage aici fișierul .xmp">
        <source></source>
        <translation>Drag the .xmp file here</translation>
    </message>
    <message id="Preset încărcat. Trage altul ca să-l înlocuiești.">
        <source></source>
        <translation>Preset loaded. Drag another to replace it.</translation>
    </message>
    <message id="sau alege-l din calculator">
        <source></source>
        <translation>or choose it from the computer</translation>
    </message>
    <message id="Alege presetul Lightroom (.xmp)">
        <source></source>
        <translation>Choose the Lightroom preset (.xmp)</translation>
    </message>
    <message id="Gata în câteva secunde, fără cataloage. Mai târziu poți construi un profil profesional, personalizat după stilul tău.">
        <source></source>
        <translation>Ready in a few seconds, without catalogs. Later you can build a professional profile, tailored to your style.</translation>
    </message>
    <message id="Mai târziu">
        <source></source>
        <translation>Later</translation>
    </message>
    <message id="Creează profilul">
        <source></source>
        <translation>Create the profile</translation>
    </message>
    <message id="Urmează: alegi cataloagele Lightroom din care învață aplicația.">
        <source></source>
        <translation>Next: choose the Lightroom catalogs the app learns from.</translation>
    </message>
    <message id="Folosește Smart Preview-urile">
        <source></source>
        <translation>Use the Smart Previews</translation>
    </message>
    <message id="Pentru cataloage ale căror RAW-uri nu mai există. Poți combina: fotografiile cu Smart Preview folosesc preview-ul, iar cele fără el, RAW-ul.">
        <source></source>
        <translation>For catalogs whose RAW files no longer exist. You can mix them: photos with a Smart Preview use the preview, and those without one use the RAW file.</translation>
    </message>
    <message id="Creează și antrenează">
        <source></source>
        <translation>Create and train</translation>
    </message>
    <message id="Cataloage folosite la antrenare">
        <source></source>
        <translation>Catalogs used for training</translation>
    </message>
    <message id="Implicit">
        <source></source>
        <translation>Default</translation>
    </message>
    <message id="Setează ca implicit">
        <source></source>
        <translation>Set as default</translation>
    </message>
    <message id="Profilul folosit implicit la editare">
        <source></source>
        <translation>The profile used by default for editing</translation>
    </message>
    <message id="Folosește acest profil implicit la editare">
        <source></source>
        <translation>Use this profile by default for editing</translation>
    </message>
    <message id="Șterge">
        <source></source>
        <translation>Delete</translation>
    </message>
    <message id="Deschide">
        <source></source>
        <translation>Open</translation>
    </message>
    <message id="Redenumește…">
        <source></source>
        <translation>Rename…</translation>
    </message>
    <message id="Apasă aici ca să creezi primul profil.">
        <source></source>
        <translation>Click here to create your first profile.</translation>
    </message>
    <message id="Apasă aici: întâi imporți un catalog Lightroom, apoi poți crea profilul.">
        <source></source>
        <translation>Click here: first import a Lightroom catalog, then you can create the profile.</translation>
    </message>
    <message id="Niciun profil încă">
        <source></source>
        <translation>No profile yet</translation>
    </message>
    <message id="Un profil = presetul tău Lightroom + modelul antrenat pe cataloagele tale.">
        <source></source>
        <translation>A profile = your Lightroom preset + the model trained on your catalogs.</translation>
    </message>
    <message id="Profil instant · model de bază">
        <source></source>
        <translation>Instant profile · base model</translation>
    </message>
    <message id="creat %1">
        <source></source>
        <translation>created %1</translation>
    </message>
    <message id="%1 fotografii de antrenare">
        <source></source>
        <translation>%1 training photos</translation>
    </message>
    <message id="%1 cataloage">
        <source></source>
        <translation>%1 catalogs</translation>
    </message>
    <message id="actualizat %1">
        <source></source>
        <translation>updated %1</translation>
    </message>
    <message id="Construit">
        <source></source>
        <translation>Built</translation>
    </message>
    <message id="Neconstruit">
        <source></source>
        <translation>Not built</translation>
    </message>
    <message id="Se antrenează…">
        <source></source>
        <translation>Training…</translation>
    </message>
    <message id="Actualizează">
        <source></source>
        <translation>Update</translation>
    </message>
    <message id="Antrenează">
        <source></source>
        <translation>Train</translation>
    </message>
    <message id="Ștergi profilul „%1”?">
        <source></source>
        <translation>Delete the profile “%1”?</translation>
    </message>
    <message id="Profilul (presetul copiat și modelul) se mută în Coș. Proiectele care îl folosesc nu mai pot procesa fotografii noi.">
        <source></source>
        <translation>The profile (the copied preset and the model) moves to the Trash. Projects that use it can no longer process new photos.</translation>
    </message>
    <message id="Redenumește profilul">
        <source></source>
        <translation>Rename the profile</translation>
    </message>
    <message id="Numele este doar o etichetă; presetul și modelul nu se modifică.">
        <source></source>
        <translation>The name is only a label; the preset and the model do not change.</translation>
    </message>
    <message id="Construiește">
        <source></source>
        <translation>Build</translation>
    </message>
    <message id="Preset Lightroom">
        <source></source>
        <translation>Lightroom preset</translation>
    </message>
    <message id="Creat">
        <source></source>
        <translation>Created</translation>
    </message>
    <message id="Antrenat">
        <source></source>
        <translation>Trained</translation>
    </message>
    <message id="Model">
        <source></source>
        <translation>Model</translation>
    </message>
    <message id="Fotografii">
        <source></source>
        <translation>Photos</translation>
    </message>
    <message id="de bază">
        <source></source>
        <translation>base</translation>
    </message>
    <message id="Exportă profilul într-un singur fișier">
        <source></source>
        <translation>Export the profile as a single file</translation>
    </message>
    <message id="Anulează (Ctrl+Z)">
        <source></source>
        <translation>Undo (Ctrl+Z)</translation>
    </message>
    <message id="Refă (Ctrl+Shift+Z)">
        <source></source>
        <translation>Redo (Ctrl+Shift+Z)</translation>
    </message>
    <message id="Resetează tot">
        <source></source>
        <translation>Reset all</translation>
    </message>
    <message id="Profiluri AI">
        <source></source>
        <translation>AI profiles</translation>
    </message>
    <message id="Cataloage de antrenare">
        <source></source>
        <translation>Training catalogs</translation>
    </message>
    <message id="Ajustare profil">
        <source></source>
        <translation>Profile tuning</translation>
    </message>
    <message id="Corecții permanente ale profilului, adăugate automat la toate proiectele care îl folosesc. Rafinează aici stilul înainte de editare; poți reveni oricând.">
        <source></source>
        <translation>Permanent corrections of the profile, added automatically to every project that uses it. Refine the style here before editing; you can come back at any time.</translation>
    </message>
    <message id="Exportă">
        <source></source>
        <translation>Export</translation>
    </message>
    <message id="Duplică">
        <source></source>
        <translation>Duplicate</translation>
    </message>
    <message id="Profil">
        <source></source>
        <translation>Profile</translation>
    </message>
    <message id="Salvează">
        <source></source>
        <translation>Save</translation>
    </message>
    <message id="Se poate șterge după ce se termină antrenarea.">
        <source></source>
        <translation>It can be deleted once training has finished.</translation>
    </message>
    <message id="Schimbă">
        <source></source>
        <translation>Change</translation>
    </message>
    <message id="Cataloagele Lightroom din care învață aplicația.">
        <source></source>
        <translation>The Lightroom catalogs the app learns from.</translation>
    </message>
    <message id="Importă alt catalog">
        <source></source>
        <translation>Import another catalog</translation>
    </message>
    <message id="Prioritizează antrenarea">
        <source></source>
        <translation>Prioritise training</translation>
    </message>
    <message id="Folosește toate nucleele și aproape toată memoria calculatorului, cu prioritate mare: antrenarea se termină mai repede (mai ales prima dată, pe cataloage noi), dar celelalte programe pot merge mai greu cât durează.">
        <source></source>
        <translation>Uses every core and almost all of the computer&apos;s memory, at high priority: training finishes sooner (especially the first time, on new catalogs), but other programs may run slower meanwhile.</translation>
    </message>
    <message id="Build calculează trăsăturile (o singură dată per fotografie), validează modelul pe evenimente și îl antrenează pe toate datele.">
        <source></source>
        <translation>Build computes the features (once per photo), validates the model on events and trains it on all the data.</translation>
    </message>
    <message id="Mai adaugă evenimente pentru rezultate mai bune">
        <source></source>
        <translation>Add more events for better results</translation>
    </message>
    <message id="mai aproape de editarea ta decât un preset fix">
        <source></source>
        <translation>closer to your editing than a fixed preset</translation>
    </message>
    <message id="ca fără AI">
        <source></source>
        <translation>same as without AI</translation>
    </message>
    <message id="%1% mai bun">
        <source></source>
        <translation>%1% better</translation>
    </message>
    <message id="Luminozitate: expunerea interpretată e cu %1% mai aproape de editarea ta decât fără AI (aceeași valoare pe toate fotografiile). Eroare medie: %2 trepte de lumină.">
        <source></source>
        <translation>Brightness: the predicted exposure is %1% closer to your editing than without AI (the same value on every photo). Mean error: %2 stops.</translation>
    </message>
    <message id="Culoare: balansul de alb interpretat e cu %1% mai aproape de editarea ta decât fără AI. Eroare medie: %2 K.">
        <source></source>
        <translation>Colour: the predicted white balance is %1% closer to your editing than without AI. Mean error: %2 K.</translation>
    </message>
    <message id="Tonuri (%1): cu %2% mai aproape de editarea ta decât fără AI.">
        <source></source>
        <translation>Tones (%1): %2% closer to your editing than without AI.</translation>
    </message>
    <message id="Editare cu AI">
        <source></source>
        <translation>Editing with AI</translation>
    </message>
    <message id="Profilul se învață încă. Mai adaugă evenimente editate de tine pentru un rezultat mai precis.">
        <source></source>
        <translation>The profile is still learning. Add more events you edited for a more accurate result.</translation>
    </message>
    <message id="Apasă „Actualizează” ca să afli cât de bine interpretează.">
        <source></source>
        <translation>Click “Update” to find out how well it predicts.</translation>
    </message>
    <message id="Editare cu AI vs. clasic">
        <source></source>
        <translation>Editing with AI vs. classic</translation>
    </message>
    <message id="Cataloage">
        <source></source>
        <translation>Catalogs</translation>
    </message>
    <message id="Timp scurs">
        <source></source>
        <translation>Time elapsed</translation>
    </message>
    <message id="Se poate naviga în aplicație cât timp se antrenează; progresul rămâne în bara laterală.">
        <source></source>
        <translation>You can move around the app while it trains; the progress stays in the sidebar.</translation>
    </message>
    <message id="Se oprește…">
        <source></source>
        <translation>Stopping…</translation>
    </message>
    <message id="%lld selectate" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%lld selected</numerusform>
            <numerusform>%lld selected</numerusform>
        </translation>
    </message>
    <message id="Profilul este gata">
        <source></source>
        <translation>The profile is ready</translation>
    </message>
    <message id="Acum poți edita un proiect: alegi catalogul sau folderul cu fotografii, iar aplicația le editează în stilul tău.">
        <source></source>
        <translation>Now you can edit a project: choose the catalog or the folder of photos, and the app edits them in your style.</translation>
    </message>
    <message id="„%1” e pregătit: presetul tău, cu corecția automată de expunere și culoare.">
        <source></source>
        <translation>“%1” is ready: your preset, with automatic exposure and colour correction.</translation>
    </message>
    <message id="„%1” a învățat stilul tău din %2 de fotografii.">
        <source></source>
        <translation>“%1” has learnt your style from %2 photos.</translation>
    </message>
    <message id="preset: %1">
        <source></source>
        <translation>preset: %1</translation>
    </message>
    <message id="Balans de alb">
        <source></source>
        <translation>White balance</translation>
    </message>
    <message id="Temperatură">
        <source></source>
        <translation>Temperature</translation>
    </message>
    <message id="peste valoarea calculată">
        <source></source>
        <translation>on top of the computed value</translation>
    </message>
    <message id="Nuanță">
        <source></source>
        <translation>Tint</translation>
    </message>
    <message id="peste Tint-ul din cameră">
        <source></source>
        <translation>on top of the camera&apos;s Tint</translation>
    </message>
    <message id="Lumină">
        <source></source>
        <translation>Light</translation>
    </message>
    <message id="Expunere">
        <source></source>
        <translation>Exposure</translation>
    </message>
    <message id="Detaliu și culoare">
        <source></source>
        <translation>Detail and colour</translation>
    </message>
    <message id="Salvat">
        <source></source>
        <translation>Saved</translation>
    </message>
    <message id="Modificări nesalvate. După „Salvează”, ajustarea se aplică la toate proiectele cu acest profil, la următoarea editare sau reeditare.">
        <source></source>
        <translation>Unsaved changes. After “Save”, the tuning applies to every project with this profile, at the next edit or re-edit.</translation>
    </message>
    <message id="Profiluri">
        <source></source>
        <translation>Profiles</translation>
    </message>
    <message id="Selectează">
        <source></source>
        <translation>Select</translation>
    </message>
    <message id="Importă profil">
        <source></source>
        <translation>Import profile</translation>
    </message>
    <message id="Exportă profil">
        <source></source>
        <translation>Export profile</translation>
    </message>
    <message id="Gata">
        <source></source>
        <translation>Done</translation>
    </message>
    <message id="Alege profiluri">
        <source></source>
        <translation>Choose profiles</translation>
    </message>
    <message id="%1 selectate">
        <source></source>
        <translation>%1 selected</translation>
    </message>
    <message id="Deselectează tot">
        <source></source>
        <translation>Deselect all</translation>
    </message>
    <message id="Selectează tot">
        <source></source>
        <translation>Select all</translation>
    </message>
    <message id="Ștergi %1 profiluri?">
        <source></source>
        <translation>Delete %1 profiles?</translation>
    </message>
    <message id="Nu am putut muta în Coș: %1">
        <source></source>
        <translation>Could not move to the Trash: %1</translation>
    </message>
    <message id="Alege un profil exportat (.orvaneprofile)">
        <source></source>
        <translation>Choose an exported profile (.orvaneprofile)</translation>
    </message>
    <message id="oprit">
        <source></source>
        <translation>off</translation>
    </message>
    <message id="Blocat: valoarea rămâne exact cum este acum în Lightroom, aplicația nu o modifică. Apasă ca să deblochezi.">
        <source></source>
        <translation>Locked: the value stays exactly as it is now in Lightroom; the app does not change it. Click to unlock.</translation>
    </message>
    <message id="Blochează acest ton: valoarea rămâne exact cum este acum în Lightroom, aplicația nu o modifică.">
        <source></source>
        <translation>Lock this tone: the value stays exactly as it is now in Lightroom; the app does not change it.</translation>
    </message>
    <message id="Calculată AI">
        <source></source>
        <translation>AI computed</translation>
    </message>
    <message id="Fix">
        <source></source>
        <translation>Fixed</translation>
    </message>
    <message id="Ajustare temperatură">
        <source></source>
        <translation>Temperature adjustment</translation>
    </message>
    <message id="Temperatură fixă">
        <source></source>
        <translation>Fixed temperature</translation>
    </message>
    <message id="aceeași pe toate fotografiile">
        <source></source>
        <translation>the same on every photo</translation>
    </message>
    <message id="Ajustare expunere">
        <source></source>
        <translation>Exposure adjustment</translation>
    </message>
    <message id="Expunere fixă">
        <source></source>
        <translation>Fixed exposure</translation>
    </message>
    <message id="Blochează toate">
        <source></source>
        <translation>Lock all</translation>
    </message>
    <message id="Cu lacătul închis, toate setările de mai jos vor rămâne exact cum sunt acum în Lightroom.">
        <source></source>
        <translation>With the padlock closed, all the settings below stay exactly as they are now in Lightroom.</translation>
    </message>
    <message id="doar la fotografiile cu zâmbet; apare în Lightroom ca filtru radial">
        <source></source>
        <translation>only on photos with a smile; shows in Lightroom as a radial filter</translation>
    </message>
    <message id="Textură piele">
        <source></source>
        <translation>Skin texture</translation>
    </message>
    <message id="Claritate piele">
        <source></source>
        <translation>Skin clarity</translation>
    </message>
    <message id="Ascuțime piele">
        <source></source>
        <translation>Skin sharpness</translation>
    </message>
    <message id="reduc textura pe fețe; apare în Lightroom ca mască de pensulă">
        <source></source>
        <translation>reduce texture on faces; shows in Lightroom as a brush mask</translation>
    </message>
    <message id="mască pe persoane în Lightroom, fără ajustări">
        <source></source>
        <translation>a mask on the people in Lightroom, with no adjustments</translation>
    </message>
    <message id="Retușare">
        <source></source>
        <translation>Retouching</translation>
    </message>
    <message id="Temperature, Tint, Exposure se adaugă la valoarea calculată (și la ajustarea profilului); restul înlocuiesc presetul, la toate fotografiile acestui proiect.">
        <source></source>
        <translation>Temperature, Tint and Exposure are added to the computed value (and to the profile&apos;s tuning); the others replace the preset, on every photo of this project.</translation>
    </message>
    <message id="Deblochează toate">
        <source></source>
        <translation>Unlock all</translation>
    </message>
    <message id="Fotografii cu corecție mare">
        <source></source>
        <translation>Photos with a large correction</translation>
    </message>
    <message id="Fotografiile care au primit cea mai mare corecție de expunere.">
        <source></source>
        <translation>The photos that received the largest exposure correction.</translation>
    </message>
    <message id="Previzualizare orientativă: arată cât de luminoasă și de caldă iese fotografia, fără culorile și stilul din presetul tău.">
        <source></source>
        <translation>Rough preview: it shows how bright and how warm the photo comes out, without your preset&apos;s colours and style.</translation>
    </message>
    <message id="Ajustează și reeditează">
        <source></source>
        <translation>Adjust and re-edit</translation>
    </message>
    <message id="fără RAW">
        <source></source>
        <translation>no RAW</translation>
    </message>
    <message id="%1 RAW">
        <source></source>
        <translation>%1 RAW</translation>
    </message>
    <message id="%1 needitate din %2">
        <source></source>
        <translation>%1 unedited of %2</translation>
    </message>
    <message id="Nu ai niciun profil construit. Construiește unul în Profiluri AI.">
        <source></source>
        <translation>You have no built profile. Build one in AI profiles.</translation>
    </message>
    <message id="Nu ai niciun profil construit. Construiește unul din Acasă, cu „Începe să editezi”.">
        <source></source>
        <translation>You have no built profile. Build one from Home, with “Start editing”.</translation>
    </message>
    <message id="Catalogul nu poate fi citit. Verifică dacă fișierul există și nu este deteriorat, apoi alege-l din nou.">
        <source></source>
        <translation>The catalog cannot be read. Check that the file exists and is not damaged, then choose it again.</translation>
    </message>
    <message id="Catalogul nu conține fotografii.">
        <source></source>
        <translation>The catalog holds no photos.</translation>
    </message>
    <message id="Cele %1 fotografii din catalog nu sunt pe disc. Conectează discul extern (sau folderul) cu RAW-urile și alege din nou catalogul.">
        <source></source>
        <translation>The catalog&apos;s %1 photos are not on disk. Connect the external disk (or the folder) with the RAW files and choose the catalog again.</translation>
    </message>
    <message id="Catalogul nu poate fi folosit">
        <source></source>
        <translation>The catalog cannot be used</translation>
    </message>
    <message id="Acesta este un catalog al aplicației (o copie pentru învățare sau o copie de siguranță). Alege catalogul tău Lightroom.">
        <source></source>
        <translation>This is one of the app&apos;s catalogs (a copy for learning or a backup). Choose your own Lightroom catalog.</translation>
    </message>
    <message id="Alege folderul cu RAW-uri și profilul de editare">
        <source></source>
        <translation>Choose the RAW folder and the editing profile</translation>
    </message>
    <message id="Nunta Ana și Mihai">
        <source></source>
        <translation>Anna and Michael&apos;s wedding</translation>
    </message>
    <message id="Creează proiectul">
        <source></source>
        <translation>Create the project</translation>
    </message>
    <message id="OK">
        <source></source>
        <translation>OK</translation>
    </message>
    <message id="Catalogul Lightroom">
        <source></source>
        <translation>Lightroom catalog</translation>
    </message>
    <message id="Folderul cu RAW-uri">
        <source></source>
        <translation>RAW folder</translation>
    </message>
    <message id="Alege folderul sau trage-l aici">
        <source></source>
        <translation>Choose the folder or drag it here</translation>
    </message>
    <message id="RAW-urile (și din subfoldere) se citesc, nu se modifică">
        <source></source>
        <translation>The RAW files (subfolders included) are read, never changed</translation>
    </message>
    <message id="Caut cataloagele Lightroom…">
        <source></source>
        <translation>Looking for Lightroom catalogs…</translation>
    </message>
    <message id="Alege alt catalog…">
        <source></source>
        <translation>Choose another catalog…</translation>
    </message>
    <message id="Doar fotografiile needitate (cele fără ajustări)">
        <source></source>
        <translation>Only unedited photos (those without adjustments)</translation>
    </message>
    <message id="Ajustările se scriu direct în acest catalog; Lightroom se închide și se redeschide singur la final.">
        <source></source>
        <translation>The adjustments are written straight into this catalog; Lightroom closes and reopens by itself at the end.</translation>
    </message>
    <message id="Folderul cu RAW-uri (se citesc, nu se modifică)">
        <source></source>
        <translation>The RAW folder (read, never changed)</translation>
    </message>
    <message id="Alege catalogul Lightroom (.lrcat) cu fotografiile de editat">
        <source></source>
        <translation>Choose the Lightroom catalog (.lrcat) with the photos to edit</translation>
    </message>
    <message id="În așteptare">
        <source></source>
        <translation>Waiting</translation>
    </message>
    <message id="Întrerupt">
        <source></source>
        <translation>Interrupted</translation>
    </message>
    <message id="Gata de procesare">
        <source></source>
        <translation>Ready to process</translation>
    </message>
    <message id="Se procesează">
        <source></source>
        <translation>Processing</translation>
    </message>
    <message id="Se termină fotografiile începute">
        <source></source>
        <translation>Finishing the photos under way</translation>
    </message>
    <message id="Pauză">
        <source></source>
        <translation>Pause</translation>
    </message>
    <message id="Anulat">
        <source></source>
        <translation>Cancelled</translation>
    </message>
    <message id="Terminat">
        <source></source>
        <translation>Finished</translation>
    </message>
    <message id="lipsă">
        <source></source>
        <translation>missing</translation>
    </message>
    <message id="%lld fotografii editate" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%lld photo edited</numerusform>
            <numerusform>%lld photos edited</numerusform>
        </translation>
    </message>
    <message id="fără erori">
        <source></source>
        <translation>no errors</translation>
    </message>
    <message id="%lld erori" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%lld error</numerusform>
            <numerusform>%lld errors</numerusform>
        </translation>
    </message>
    <message id="%lld fotografii au primit o corecție de expunere mare: merită o privire. Arată-mi." numerus="yes">
        <source></source>
        <translation>
            <numerusform>%lld photo received a large exposure correction: worth a look. Show me.</numerusform>
            <numerusform>%lld photos received a large exposure correction: worth a look. Show me.</numerusform>
        </translation>
    </message>
    <message id="%lld fotografii exportate din Lightroom. Învață din ele?" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%lld photo exported from Lightroom. Learn from it?</numerusform>
            <numerusform>%lld photos exported from Lightroom. Learn from them?</numerusform>
        </translation>
    </message>
    <message id="Folderul nu e disponibil">
        <source></source>
        <translation>The folder is not available</translation>
    </message>
    <message id="Nu găsesc %1. Dacă fotografiile sunt pe un disc extern, conectează-l și încearcă din nou.">
        <source></source>
        <translation>%1 cannot be found. If the photos are on an external disk, connect it and try again.</translation>
    </message>
    <message id="Se pregătește exportul…">
        <source></source>
        <translation>Preparing the export…</translation>
    </message>
    <message id="Deschide folderul cu fotografii în managerul de fișiere">
        <source></source>
        <translation>Open the photo folder in the file manager</translation>
    </message>
    <message id="Învață din proiect">
        <source></source>
        <translation>Learn from the project</translation>
    </message>
    <message id="Profilul proiectului învață din corecturile tale din Lightroom (%1 fotografii).">
        <source></source>
        <translation>The project&apos;s profile learns from your corrections in Lightroom (%1 photos).</translation>
    </message>
    <message id="Învață">
        <source></source>
        <translation>Learn</translation>
    </message>
    <message id="Nu acum">
        <source></source>
        <translation>Not now</translation>
    </message>
    <message id="Proiect nesalvat">
        <source></source>
        <translation>Project not saved</translation>
    </message>
    <message id="Reîncearcă salvarea">
        <source></source>
        <translation>Retry saving</translation>
    </message>
    <message id="Erori">
        <source></source>
        <translation>Errors</translation>
    </message>
    <message id="Prioritizează editarea">
        <source></source>
        <translation>Prioritise editing</translation>
    </message>
    <message id="Folosește toate nucleele și aproape toată memoria calculatorului, cu prioritate mare: editarea se termină mai repede, dar celelalte programe pot merge mai greu cât durează.">
        <source></source>
        <translation>Uses every core and almost all of the computer&apos;s memory, at high priority: editing finishes sooner, but other programs may run slower meanwhile.</translation>
    </message>
    <message id="Export în Lightroom">
        <source></source>
        <translation>Export to Lightroom</translation>
    </message>
    <message id="Aplicația citește fiecare fotografie o singură dată (îndreptare, persoane, fețe), ca să pregătească exportul. Data viitoare nu se mai repetă.">
        <source></source>
        <translation>The app reads each photo once (straightening, people, faces) to prepare the export. Next time this is not repeated.</translation>
    </message>
    <message id="Folder RAW">
        <source></source>
        <translation>RAW folder</translation>
    </message>
    <message id="Timp estimat">
        <source></source>
        <translation>Estimated time</translation>
    </message>
    <message id="Progresul se salvează după fiecare fotografie; la redeschiderea aplicației, „Reia” continuă cu cele rămase.">
        <source></source>
        <translation>Progress is saved after every photo; when the app opens again, “Resume” goes on with the rest.</translation>
    </message>
    <message id="Apasă abia după ce ai terminat toate corecturile din Lightroom, când proiectul e gata de livrare. Profilul învață din editările tale finale, deci o editare neterminată l-ar învăța greșit.">
        <source></source>
        <translation>Click only once you have finished all corrections in Lightroom and the project is ready for delivery. The profile learns from your final edits, so an unfinished edit would teach it wrong.</translation>
    </message>
    <message id="Interval">
        <source></source>
        <translation>Interval</translation>
    </message>
    <message id="Scoate din coadă">
        <source></source>
        <translation>Remove from the queue</translation>
    </message>
    <message id="Reia">
        <source></source>
        <translation>Resume</translation>
    </message>
    <message id="Reîncearcă erorile">
        <source></source>
        <translation>Retry the failed ones</translation>
    </message>
    <message id="Profil nou…">
        <source></source>
        <translation>New profile…</translation>
    </message>
    <message id="Reanalizezi fotografiile proiectului?">
        <source></source>
        <translation>Analyse the project&apos;s photos again?</translation>
    </message>
    <message id="Se refac de la zero doar analizele funcțiilor AI (îndreptare, persoane, piele, dinți, subiect), la următorul export sau la „Reeditează toate”. Nu are legătură cu luminozitatea, culoarea sau ajustările fine. Durează mult și de obicei nu e necesar, fiindcă analizele se refac singure când trebuie. Folosește-l doar dacă o funcție AI dă rezultate evident greșite.">
        <source></source>
        <translation>Only the analyses of the AI features (straightening, people, skin, teeth, subject) are redone from scratch, at the next export or at “Re-edit all”. It has nothing to do with brightness, colour or fine adjustments. It takes long and is usually not needed, since the analyses redo themselves when they must. Use it only when an AI feature gives plainly wrong results.</translation>
    </message>
    <message id="Reanalizează">
        <source></source>
        <translation>Analyse again</translation>
    </message>
    <message id="Ștergi proiectul „%1”?">
        <source></source>
        <translation>Delete the project “%1”?</translation>
    </message>
    <message id="Valorile calculate se mută în Coș. RAW-urile și XMP-urile exportate nu sunt atinse.">
        <source></source>
        <translation>The computed values move to the Trash. The RAW files and exported XMP files are not touched.</translation>
    </message>
    <message id="Proiecte">
        <source></source>
        <translation>Projects</translation>
    </message>
    <message id="Reanalizează fotografiile">
        <source></source>
        <translation>Reanalyse photos</translation>
    </message>
    <message id="Renunță">
        <source></source>
        <translation>Discard</translation>
    </message>
    <message id="Șterge proiectul">
        <source></source>
        <translation>Delete project</translation>
    </message>
    <message id="%lld" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%lld</numerusform>
            <numerusform>%lld</numerusform>
        </translation>
    </message>
    <message id="Nume proiect">
        <source></source>
        <translation>Project name</translation>
    </message>
    <message id="Niciun proiect încă">
        <source></source>
        <translation>No projects yet</translation>
    </message>
    <message id="Apasă aici ca să începi: alegi un catalog Lightroom și folderele pe care vrei să le editezi.">
        <source></source>
        <translation>Click here to begin: choose a Lightroom catalog and the folders you want to edit.</translation>
    </message>
    <message id="Construiește mai întâi un profil în Profiluri AI.">
        <source></source>
        <translation>First build a profile in AI profiles.</translation>
    </message>
    <message id="Caută proiect">
        <source></source>
        <translation>Search projects</translation>
    </message>
    <message id="Construiește mai întâi un profil">
        <source></source>
        <translation>Build a profile first</translation>
    </message>
    <message id="Niciun proiect găsit.">
        <source></source>
        <translation>No project found.</translation>
    </message>
    <message id="Toate">
        <source></source>
        <translation>All</translation>
    </message>
    <message id="În lucru">
        <source></source>
        <translation>In progress</translation>
    </message>
    <message id="Terminate">
        <source></source>
        <translation>Finished</translation>
    </message>
    <message id="Exportate">
        <source></source>
        <translation>Exported</translation>
    </message>
    <message id="%lld/%lld" numerus="yes">
        <source></source>
        <translation>
            <numerusform>%lld/%lld</numerusform>
            <numerusform>%lld/%lld</numerusform>
        </translation>
    </message>
    <message id="Alege proiecte">
        <source></source>
        <translation>Choose projects</translation>
    </message>
    <message id="Ștergi %lld proiecte?" numerus="yes">
        <source></source>
        <translation>
            <numerusform>Delete %lld project?</numerusform>
            <numerusform>Delete %lld projects?</numerusform>
        </translation>
    </message>
    <message id="%lld proiecte în lucru nu se șterg." numerus="yes">
        <source></source>
        <translation>
            <numerusform>%lld project in progress is not deleted.</numerusform>
            <numerusform>%lld projects in progress are not deleted.</numerusform>
        </translation>
    </message>
    <message id="%1 · %2 foldere">
        <source></source>
        <translation>%1 · %2 folders</translation>
    </message>
    <message id="Alege catalogul Lightroom">
        <source></source>
        <translation>Choose the Lightroom catalog</translation>
    </message>
    <message id="Bifează folderele pe care vrei să le editezi">
        <source></source>
        <translation>Tick the folders you want to edit</translation>
    </message>
    <message id="Alege ce funcții vrei să se aplice">
        <source></source>
        <translation>Choose which features to apply</translation>
    </message>
    <message id="Nu sunt pe disc">
        <source></source>
        <translation>Not on disk</translation>
    </message>
    <message id="RAW pe disc">
        <source></source>
        <translation>RAW on disk</translation>
    </message>
    <message id="RAW și Smart Preview-uri">
        <source></source>
        <translation>RAW and Smart Previews</translation>
    </message>
    <message id="Smart Preview-uri">
        <source></source>
        <translation>Smart Previews</translation>
    </message>
    <message id="Editare rapidă">
        <source></source>
        <translation>Quick edit</translation>
    </message>
    <message id="Nu am găsit cataloage Lightroom. Deschide Lightroom o dată sau folosește „Proiect nou” cu un folder de RAW-uri.">
        <source></source>
        <translation>No Lightroom catalogs were found. Open Lightroom once, or use “New project” with a RAW folder.</translation>
    </message>
    <message id="Alege catalogul Lightroom (.lrcat)">
        <source></source>
        <translation>Choose the Lightroom catalog (.lrcat)</translation>
    </message>
    <message id="Revino la numele propus">
        <source></source>
        <translation>Back to the proposed name</translation>
    </message>
    <message id="Editez">
        <source></source>
        <translation>Edit</translation>
    </message>
    <message id="Alege">
        <source></source>
        <translation>Choose</translation>
    </message>
    <message id="Funcții suplimentare">
        <source></source>
        <translation>Extra features</translation>
    </message>
    <message id="Îndreptare, decupare, piele…">
        <source></source>
        <translation>Straightening, cropping, skin…</translation>
    </message>
    <message id="RAW-urile nu sunt pe disc: se editează din Smart Preview-uri, cu modelul potrivit pentru ele. Pentru cel mai bun rezultat, conectează discul cu RAW-urile.">
        <source></source>
        <translation>The RAW files are not on disk: editing uses the Smart Previews, with the model made for them. For the best result, connect the disk with the RAW files.</translation>
    </message>
    <message id="Fotografii · %1">
        <source></source>
        <translation>Photos · %1</translation>
    </message>
    <message id="Citesc folderele…">
        <source></source>
        <translation>Reading the folders…</translation>
    </message>
    <message id="Catalogul nu a putut fi citit. Închide Lightroom sau alege alt catalog.">
        <source></source>
        <translation>The catalog could not be read. Close Lightroom or choose another catalog.</translation>
    </message>
    <message id="Fotografiile nu sunt pe disc. Conectează discul extern cu RAW-urile și alege din nou catalogul.">
        <source></source>
        <translation>The photos are not on disk. Connect the external disk with the RAW files and choose the catalog again.</translation>
    </message>
    <message id="Toate · %1">
        <source></source>
        <translation>All · %1</translation>
    </message>
    <message id="Doar fără editări · %1">
        <source></source>
        <translation>Only unedited · %1</translation>
    </message>
    <message id=" fotografii au deja ajustări în Lightroom; editarea le înlocuiește.">
        <source></source>
        <translation> photos already have adjustments in Lightroom; editing replaces them.</translation>
    </message>
    <message id="Alege profilul">
        <source></source>
        <translation>Choose the profile</translation>
    </message>
    <message id="RAW-urile nu sunt pe disc">
        <source></source>
        <translation>The RAW files are not on disk</translation>
    </message>
    <message id="Editarea din Smart Preview-uri e mai puțin precisă (culoare, retușuri). Pentru cea mai bună editare, conectează discul cu RAW-urile și pornește din nou.">
        <source></source>
        <translation>Editing from Smart Previews is less accurate (colour, retouching). For the best edit, connect the disk with the RAW files and start again.</translation>
    </message>
    <message id="Conectez discul">
        <source></source>
        <translation>I&apos;ll connect the disk</translation>
    </message>
    <message id="Continuă oricum">
        <source></source>
        <translation>Continue anyway</translation>
    </message>
    <message id="Se pregătește reeditarea…">
        <source></source>
        <translation>Preparing the re-edit…</translation>
    </message>
    <message id="Se reîncarcă editările în Lightroom…">
        <source></source>
        <translation>Reloading the edits in Lightroom…</translation>
    </message>
    <message id="Setările se aplică la toate cele %lld fotografii" numerus="yes">
        <source></source>
        <translation>
            <numerusform>The settings apply to the %lld photo</numerusform>
            <numerusform>The settings apply to all %lld photos</numerusform>
        </translation>
    </message>
    <message id="Reeditează toate (%lld)" numerus="yes">
        <source></source>
        <translation>
            <numerusform>Re-edit all (%lld)</numerusform>
            <numerusform>Re-edit all (%lld)</numerusform>
        </translation>
    </message>
    <message id="Aplică la toate (%lld)" numerus="yes">
        <source></source>
        <translation>
            <numerusform>Apply to all (%lld)</numerusform>
            <numerusform>Apply to all (%lld)</numerusform>
        </translation>
    </message>
    <message id="Lightroom a citit noile editări.">
        <source></source>
        <translation>Lightroom has read the new edits.</translation>
    </message>
    <message id="Nu am putut comanda Lightroom; fă manual Metadata → Read Metadata from File.">
        <source></source>
        <translation>Lightroom could not be instructed; use Metadata → Read Metadata from File yourself.</translation>
    </message>
    <message id="Permite Vendrel la Accesibilitate (Setări sistem → Confidențialitate și securitate), apoi reeditează din nou.">
        <source></source>
        <translation>Allow Vendrel under Accessibility (System Settings → Privacy and security), then re-edit again.</translation>
    </message>
    <message id="Mai multe opțiuni">
        <source></source>
        <translation>More options</translation>
    </message>
    <message id="Reeditează aceleași fotografii cu alt profil">
        <source></source>
        <translation>Re-edit the same photos with another profile</translation>
    </message>
    <message id="Reeditează proiectul">
        <source></source>
        <translation>Re-edit the project</translation>
    </message>
    <message id="Proiect">
        <source></source>
        <translation>Project</translation>
    </message>
    <message id="Arată originalul">
        <source></source>
        <translation>Show the original</translation>
    </message>
    <message id="Luminozitate">
        <source></source>
        <translation>Brightness</translation>
    </message>
    <message id="Culoare">
        <source></source>
        <translation>Colour</translation>
    </message>
    <message id="Mai întunecat">
        <source></source>
        <translation>Darker</translation>
    </message>
    <message id="Mai rece">
        <source></source>
        <translation>Cooler</translation>
    </message>
    <message id="Mai luminos">
        <source></source>
        <translation>Brighter</translation>
    </message>
    <message id="Mai cald">
        <source></source>
        <translation>Warmer</translation>
    </message>
    <message id="Apasă butoanele pentru a vedea schimbările în timp real">
        <source></source>
        <translation>Click the buttons to see the changes live</translation>
    </message>
    <message id="Mai multe setări">
        <source></source>
        <translation>More settings</translation>
    </message>
    <message id="Ajustări fine">
        <source></source>
        <translation>Fine adjustments</translation>
    </message>
    <message id="În Lightroom: selectează fotografiile, apoi Metadata → Read Metadata from Files, ca să vezi noile setări.">
        <source></source>
        <translation>In Lightroom: select the photos, then Metadata → Read Metadata from Files, to see the new settings.</translation>
    </message>
    <message id="Curentă">
        <source></source>
        <translation>Current</translation>
    </message>
    <message id="Revino">
        <source></source>
        <translation>Restore</translation>
    </message>
    <message id="Istoric versiuni">
        <source></source>
        <translation>Version history</translation>
    </message>
    <message id="Corecție de profil">
        <source></source>
        <translation>Profile correction</translation>
    </message>
    <message id="Fără modificări">
        <source></source>
        <translation>No changes</translation>
    </message>
    <message id="În pauză">
        <source></source>
        <translation>Paused</translation>
    </message>
    <message id="Antrenare profil">
        <source></source>
        <translation>Profile training</translation>
    </message>
    <message id="Editare proiect">
        <source></source>
        <translation>Project editing</translation>
    </message>
    <message id="Proiecte recente">
        <source></source>
        <translation>Recent projects</translation>
    </message>
    <message id="Actualizare disponibilă">
        <source></source>
        <translation>Update available</translation>
    </message>
    <message id="Omite">
        <source></source>
        <translation>Skip</translation>
    </message>
    <message id="Prezentare rapidă">
        <source></source>
        <translation>Quick tour</translation>
    </message>
    <message id="Ghid și feedback">
        <source></source>
        <translation>Guide and feedback</translation>
    </message>
    <message id="Exportat">
        <source></source>
        <translation>Exported</translation>
    </message>
    <message id="De exportat">
        <source></source>
        <translation>To export</translation>
    </message>
    <message id="Acasă">
        <source></source>
        <translation>Home</translation>
    </message>
    <message id="Setări">
        <source></source>
        <translation>Settings</translation>
    </message>
    <message id="Ajutor">
        <source></source>
        <translation>Help</translation>
    </message>
    <message id="Versiune nouă disponibilă: %1">
        <source></source>
        <translation>New version available: %1</translation>
    </message>
    <message id="Se descarcă…">
        <source></source>
        <translation>Downloading…</translation>
    </message>
    <message id="Proiectul „%1” nu poate fi șters cât timp se editează.">
        <source></source>
        <translation>The project “%1” cannot be deleted while it is being edited.</translation>
    </message>
    <message id="Modul noapte. Valorile pentru zi și pentru noapte se rețin separat; cu cât cardurile sunt mai transparente, cu atât se vede mai mult fundalul prin ele.">
        <source></source>
        <translation>Night mode. Day and night values are kept apart; the more transparent the cards, the more of the background shows through.</translation>
    </message>
    <message id="Modul zi. Valorile pentru zi și pentru noapte se rețin separat; cu cât cardurile sunt mai transparente, cu atât se vede mai mult fundalul prin ele.">
        <source></source>
        <translation>Day mode. Day and night values are kept apart; the more transparent the cards, the more of the background shows through.</translation>
    </message>
    <message id="Aplicația nu poate reporni singură: închide-o și deschide-o din nou.">
        <source></source>
        <translation>The application cannot restart itself: close it and open it again.</translation>
    </message>
    <message id="Automat (%1)">
        <source></source>
        <translation>Automatic (%1)</translation>
    </message>
    <message id="Automat: %1 nuclee de performanță + jumătate din cele %2 de eficiență, limitat de cei %3 GB de memorie (câte ~1 GB pe fotografie, 4 GB rămân sistemului). Scade la economisire de energie sau când calculatorul se încălzește. Se aplică la următoarea procesare.">
        <source></source>
        <translation>Automatic: %1 performance cores + half of the %2 efficiency ones, limited by the %3 GB of memory (about 1 GB per photo, 4 GB left to the system). Lower in power-saving mode or when the computer is hot. Applies from the next run.</translation>
    </message>
    <message id="Înainte de a scrie în catalogul Lightroom, aplicația face o copie. Se păstrează ultimele %1 per catalog; după ce ai verificat editările, le poți șterge.">
        <source></source>
        <translation>Before writing into the Lightroom catalog the application makes a copy. The last %1 per catalog are kept; once you have checked the edits you can delete them.</translation>
    </message>
    <message id="Ștergi copiile de siguranță?">
        <source></source>
        <translation>Delete the backups?</translation>
    </message>
    <message id="Copiile catalogului făcute înainte de scrieri se șterg definitiv.">
        <source></source>
        <translation>The catalog copies made before writes are deleted for good.</translation>
    </message>
    <message id="Șterge copiile">
        <source></source>
        <translation>Delete the backups</translation>
    </message>
    <message id="Copiile de siguranță nu au putut fi șterse: %1">
        <source></source>
        <translation>The backups could not be deleted: %1</translation>
    </message>
    <message id="Automat">
        <source></source>
        <translation>Automatic</translation>
    </message>
    <message id="Alege programul Lightroom Classic">
        <source></source>
        <translation>Choose the Lightroom Classic program</translation>
    </message>
    <message id="Exportă setările">
        <source></source>
        <translation>Export settings</translation>
    </message>
    <message id="Setările nu au putut fi exportate: %1">
        <source></source>
        <translation>The settings could not be exported: %1</translation>
    </message>
    <message id="Importă setările">
        <source></source>
        <translation>Import settings</translation>
    </message>
    <message id="Fișierul de setări nu poate fi citit: %1">
        <source></source>
        <translation>The settings file cannot be read: %1</translation>
    </message>
    <message id="Fișierul ales nu conține setări Vendrel.">
        <source></source>
        <translation>The chosen file holds no Vendrel settings.</translation>
    </message>
    <message id="Unele valori din fișier nu sunt valide și nu au fost importate: %1">
        <source></source>
        <translation>Some values of the file are not valid and were not imported: %1</translation>
    </message>
    <message id="Resetezi setările?">
        <source></source>
        <translation>Reset the settings?</translation>
    </message>
    <message id="Aplicația repornește și revine la aspectul, limba și opțiunile implicite.">
        <source></source>
        <translation>The application restarts with the default appearance, language and options.</translation>
    </message>
    <message id="Resetează">
        <source></source>
        <translation>Reset</translation>
    </message>
    <message id="Salvează raportul de diagnostic">
        <source></source>
        <translation>Save the diagnostic report</translation>
    </message>
    <message id="Raportul de diagnostic nu a putut fi salvat: %1">
        <source></source>
        <translation>The diagnostic report could not be saved: %1</translation>
    </message>
    <message id="Nu am găsit setările de notificări ale sistemului. Deschide-le din setările mediului tău de lucru.">
        <source></source>
        <translation>The system&apos;s notification settings were not found. Open them from your desktop&apos;s settings.</translation>
    </message>
    <message id="Omite versiunea">
        <source></source>
        <translation>Skip this version</translation>
    </message>
    <message id="Actualizează acum">
        <source></source>
        <translation>Update now</translation>
    </message>
    <message id="Aspect și limbă">
        <source></source>
        <translation>Appearance and language</translation>
    </message>
    <message id="Lightroom și catalog">
        <source></source>
        <translation>Lightroom and catalog</translation>
    </message>
    <message id="Date și spațiu">
        <source></source>
        <translation>Data and space</translation>
    </message>
    <message id="Aplicație">
        <source></source>
        <translation>Application</translation>
    </message>
    <message id="Despre">
        <source></source>
        <translation>About</translation>
    </message>
    <message id="Aspect">
        <source></source>
        <translation>Appearance</translation>
    </message>
    <message id="Zi">
        <source></source>
        <translation>Day</translation>
    </message>
    <message id="Noapte">
        <source></source>
        <translation>Night</translation>
    </message>
    <message id="Stil vizual">
        <source></source>
        <translation>Visual style</translation>
    </message>
    <message id="Liquid Glass">
        <source></source>
        <translation>Liquid Glass</translation>
    </message>
    <message id="Flat">
        <source></source>
        <translation>Flat</translation>
    </message>
    <message id="Fundal și transparență">
        <source></source>
        <translation>Background and transparency</translation>
    </message>
    <message id="Intensitatea gradientului din fundal">
        <source></source>
        <translation>Background gradient strength</translation>
    </message>
    <message id="Transparența cardurilor">
        <source></source>
        <translation>Card transparency</translation>
    </message>
    <message id="Culoare de accent">
        <source></source>
        <translation>Accent colour</translation>
    </message>
    <message id="Limbă">
        <source></source>
        <translation>Language</translation>
    </message>
    <message id="Repornește acum">
        <source></source>
        <translation>Restart now</translation>
    </message>
    <message id="Repornește aplicația ca să aplici limba.">
        <source></source>
        <translation>Restart the application to apply the language.</translation>
    </message>
    <message id="Arată opțiunile înainte de a porni editarea">
        <source></source>
        <translation>Show the options before editing starts</translation>
    </message>
    <message id="Valori implicite la editare">
        <source></source>
        <translation>Editing defaults</translation>
    </message>
    <message id="Ține minte opțiunile alese la „Pornește editarea”">
        <source></source>
        <translation>Remember the options chosen at “Start editing”</translation>
    </message>
    <message id="Când e oprit, fiecare editare nouă începe cu opțiunile oprite. Când e pornit, rămân ultimele alese, inclusiv intensitățile pentru piele și dinți.">
        <source></source>
        <translation>When off, every new edit starts with the options off. When on, the last ones chosen stay, skin and teeth strengths included.</translation>
    </message>
    <message id="Performanță">
        <source></source>
        <translation>Performance</translation>
    </message>
    <message id="Funcții în testare">
        <source></source>
        <translation>Features in testing</translation>
    </message>
    <message id="Arată funcțiile marcate Beta (Egalizează fețele, Albire dinți, Reîncadrare inteligentă)">
        <source></source>
        <translation>Show the features marked Beta (Level faces, Teeth whitening, Smart reframing)</translation>
    </message>
    <message id="Fotografii procesate în paralel">
        <source></source>
        <translation>Photos processed in parallel</translation>
    </message>
    <message id="Nu lăsa calculatorul să adoarmă cât editează">
        <source></source>
        <translation>Keep the computer awake while editing</translation>
    </message>
    <message id="Scriere în catalog">
        <source></source>
        <translation>Writing into the catalog</translation>
    </message>
    <message id="Redeschide Lightroom după scrierea în catalog">
        <source></source>
        <translation>Reopen Lightroom after writing into the catalog</translation>
    </message>
    <message id="Copii de siguranță păstrate per catalog: %1">
        <source></source>
        <translation>Backups kept per catalog: %1</translation>
    </message>
    <message id="Import și export">
        <source></source>
        <translation>Import and export</translation>
    </message>
    <message id="Da">
        <source></source>
        <translation>Yes</translation>
    </message>
    <message id="Nu">
        <source></source>
        <translation>No</translation>
    </message>
    <message id="Include subfolderele la import">
        <source></source>
        <translation>Include subfolders when importing</translation>
    </message>
    <message id="Calea către Lightroom Classic">
        <source></source>
        <translation>Path to Lightroom Classic</translation>
    </message>
    <message id="Copii de siguranță ale catalogului">
        <source></source>
        <translation>Catalog backups</translation>
    </message>
    <message id="fără limită">
        <source></source>
        <translation>no limit</translation>
    </message>
    <message id="Limită de spațiu (GB)">
        <source></source>
        <translation>Space limit (GB)</translation>
    </message>
    <message id="0 = fără limită">
        <source></source>
        <translation>0 = no limit</translation>
    </message>
    <message id="Arată în managerul de fișiere">
        <source></source>
        <translation>Show in the file manager</translation>
    </message>
    <message id="Dimensiune: %1">
        <source></source>
        <translation>Size: %1</translation>
    </message>
    <message id="Spațiu pe disc">
        <source></source>
        <translation>Disk space</translation>
    </message>
    <message id="Cataloagele importate și proiectele se șterg din secțiunile lor (Îmbunătățește profilul, Proiecte). Copiile de siguranță le ștergi mai sus.">
        <source></source>
        <translation>Imported catalogs and projects are deleted in their own sections (Improve the profile, Projects). Delete the backups above.</translation>
    </message>
    <message id="Date">
        <source></source>
        <translation>Data</translation>
    </message>
    <message id="Setările mele">
        <source></source>
        <translation>My settings</translation>
    </message>
    <message id="Salvează setările într-un fișier și folosește-le pe alt calculator.">
        <source></source>
        <translation>Save the settings to a file and use them on another computer.</translation>
    </message>
    <message id="Resetare">
        <source></source>
        <translation>Reset</translation>
    </message>
    <message id="Setările aplicației revin la valorile implicite. Proiectele, profilurile și cataloagele importate nu se șterg.">
        <source></source>
        <translation>The application&apos;s settings return to their defaults. Projects, profiles and imported catalogs are not deleted.</translation>
    </message>
    <message id="Resetează setările">
        <source></source>
        <translation>Reset settings</translation>
    </message>
    <message id="Notificări">
        <source></source>
        <translation>Notifications</translation>
    </message>
    <message id="Notificare când se termină editarea unui proiect">
        <source></source>
        <translation>Notify when a project&apos;s editing finishes</translation>
    </message>
    <message id="Notificările sunt oprite pentru aplicație în Setările sistemului.">
        <source></source>
        <translation>Notifications are turned off for the application in the system settings.</translation>
    </message>
    <message id="Notificările nu au fost încă permise.">
        <source></source>
        <translation>Notifications have not been allowed yet.</translation>
    </message>
    <message id="Deschide Setările sistemului">
        <source></source>
        <translation>Open the system settings</translation>
    </message>
    <message id="Permite notificările">
        <source></source>
        <translation>Allow notifications</translation>
    </message>
    <message id="Actualizări">
        <source></source>
        <translation>Updates</translation>
    </message>
    <message id="Verifică automat actualizările la pornire">
        <source></source>
        <translation>Check for updates automatically at start</translation>
    </message>
    <message id="Caută actualizări">
        <source></source>
        <translation>Check for updates</translation>
    </message>
    <message id="Instalează și repornește">
        <source></source>
        <translation>Install and restart</translation>
    </message>
    <message id="Diagnostic">
        <source></source>
        <translation>Diagnostics</translation>
    </message>
    <message id="Salvează un raport tehnic scurt (versiune, calculator, număr de proiecte). Nu conține fotografii, nume de proiecte, căi sau chei.">
        <source></source>
        <translation>Saves a short technical report (version, computer, number of projects). It holds no photos, project names, paths or keys.</translation>
    </message>
    <message id="Versiune">
        <source></source>
        <translation>Version</translation>
    </message>
    <message id="Dezvoltator">
        <source></source>
        <translation>Developer</translation>
    </message>
    <message id="Echipa Vendrel">
        <source></source>
        <translation>The Vendrel team</translation>
    </message>
    <message id="Contact">
        <source></source>
        <translation>Contact</translation>
    </message>
    <message id="Vendrel folosește LibRaw conform termenilor licenței CDDL 1.0; drepturile asupra LibRaw aparțin LibRaw LLC.">
        <source></source>
        <translation>Vendrel uses LibRaw under the terms of the CDDL 1.0 licence; the rights to LibRaw belong to LibRaw LLC.</translation>
    </message>
    <message id="Licența LibRaw (CDDL 1.0)">
        <source></source>
        <translation>LibRaw licence (CDDL 1.0)</translation>
    </message>
    <message id="Versiunea %1 este disponibilă">
        <source></source>
        <translation>Version %1 is available</translation>
    </message>
    <message id="Total">
        <source></source>
        <translation>Total</translation>
    </message>
    <message id="Alege fișierul noii versiuni (.zip sau .app)">
        <source></source>
        <translation>Choose the new version&apos;s file (.zip or .app)</translation>
    </message>
    <message id="Biblioteca de cataloage">
        <source></source>
        <translation>Catalog library</translation>
    </message>
    <message id="Eroare">
        <source></source>
        <translation>Error</translation>
    </message>
    <message id="Copiază">
        <source></source>
        <translation>Copy</translation>
    </message>
    <message id="Vendrel nu poate porni">
        <source></source>
        <translation>Vendrel cannot start</translation>
    </message>
    <message id="Nu există niciun ecran pe care să se deschidă fereastra (DISPLAY și WAYLAND_DISPLAY lipsesc).">
        <source></source>
        <translation>There is no screen to open the window on (DISPLAY and WAYLAND_DISPLAY are missing).</translation>
    </message>
    <message id="Ieși">
        <source></source>
        <translation>Quit</translation>
    </message>
    <message id="Arată fereastra principală">
        <source></source>
        <translation>Show the main window</translation>
    </message>
    <message id="Dosarul %1 nu poate fi creat: %2">
        <source></source>
        <translation>The folder %1 cannot be created: %2</translation>
    </message>
    <message id="Dosarul %1 nu este privat; fereastra nu va putea fi readusă de o nouă lansare.">
        <source></source>
        <translation>The folder %1 is not private; a new launch will not be able to bring the window back.</translation>
    </message>
    <message id="Dosarul de date %1 nu este un dosar.">
        <source></source>
        <translation>The data folder %1 is not a folder.</translation>
    </message>
    <message id="Dosarul de date %1 nu poate fi creat: %2">
        <source></source>
        <translation>The data folder %1 cannot be created: %2</translation>
    </message>
    <message id="Dosarul de date %1 nu poate fi citit sau scris: %2">
        <source></source>
        <translation>The data folder %1 cannot be read or written: %2</translation>
    </message>
    <message id="Fișierul de blocare %1 nu poate fi scris: %2">
        <source></source>
        <translation>The lock file %1 cannot be written: %2</translation>
    </message>
    <message id="eroare necunoscută">
        <source></source>
        <translation>unknown error</translation>
    </message>
    <message id="Vendrel rulează deja, dar nu răspunde.">
        <source></source>
        <translation>Vendrel is already running but does not answer.</translation>
    </message>
    <message id="Cum o instalezi:&#x0a;&#x0a;1. În dosarul care s-a deschis, dezarhivează fișierul descărcat.&#x0a;2. Înlocuiește dosarul aplicației cu cel nou, „Vendrel.app”.&#x0a;3. Închide această aplicație și pornește-o din nou.&#x0a;&#x0a;Proiectele și profilurile tale rămân.">
        <source></source>
        <translation>How to install it:

1. In the folder that opened, unpack the downloaded file.
2. Replace the app&apos;s folder with the new one, “Vendrel.app”.
3. Close this app and start it again.

Your projects and profiles stay.</translation>
    </message>
    <message id="Cum obții presetul în Lightroom Classic:&#x0a;1. Editează o fotografie cum îți place, în modulul Develop.&#x0a;2. În panoul Presets apasă +, apoi Create Preset… și bifează setările dorite.&#x0a;3. Clic dreapta pe preset în panou → Export… și salvează fișierul .xmp.&#x0a;&#x0a;Poți alege și direct un fișier .xmp din folderul de presete.">
        <source></source>
        <translation>How to get the preset in Lightroom Classic:
1. Edit a photo the way you like, in the Develop module.
2. In the Presets panel click +, then Create Preset… and tick the settings you want.
3. Right-click the preset in the panel → Export… and save the .xmp file.

You can also choose an .xmp file straight from the presets folder.</translation>
    </message>
    <message id="Eroare necunoscută.">
        <source></source>
        <translation>Unknown error.</translation>
    </message>
    <message id="Copia nu corespunde originalului (SHA-256): ">
        <source></source>
        <translation>The copy does not match the original (SHA-256): </translation>
    </message>
    <message id="Închide Lightroom Classic înainte de a scrie în catalog.">
        <source></source>
        <translation>Close Lightroom Classic before writing into the catalog.</translation>
    </message>
    <message id="Se scriu fotografiile în catalog…">
        <source></source>
        <translation>Writing the photos into the catalog…</translation>
    </message>
    <message id="Se face copia de siguranță a catalogului…">
        <source></source>
        <translation>Backing up the catalog…</translation>
    </message>
    <message id="Fișierul nu este o fotografie RAW, ci alt tip de fișier (de exemplu, un JPEG cu nume de fișier RAW).">
        <source></source>
        <translation>The file is not a RAW photo but another kind of file (for example, a JPEG with a RAW file name).</translation>
    </message>
    <message id="Fișierul RAW este incomplet sau deteriorat.">
        <source></source>
        <translation>The RAW file is incomplete or damaged.</translation>
    </message>
    <message id="Formatul acestui fișier RAW nu poate fi citit de această versiune a aplicației.">
        <source></source>
        <translation>This RAW file&apos;s format cannot be read by this version of the app.</translation>
    </message>
    <message id="Imaginea decodată nu are semnal (toți pixelii sunt negri): fișierul nu conține date de imagine">
        <source></source>
        <translation>The decoded image has no signal (every pixel is black): the file holds no image data</translation>
    </message>
    <message id="Fișierul nu există sau nu poate fi citit.">
        <source></source>
        <translation>The file does not exist or cannot be read.</translation>
    </message>
    <message id="Nu este destulă memorie pentru a decoda fotografia.">
        <source></source>
        <translation>There is not enough memory to decode the photo.</translation>
    </message>
    <message id="Fotografia nu a putut fi decodată.">
        <source></source>
        <translation>The photo could not be decoded.</translation>
    </message>
    <message id="Rezultatul calculat pentru fotografie nu este valid.">
        <source></source>
        <translation>The result computed for the photo is not valid.</translation>
    </message>
    <message id="Nu există date de antrenare pentru model.">
        <source></source>
        <translation>There is no training data for the model.</translation>
    </message>
    <message id="Modelul de temperatură a dat o valoare care nu se poate folosi la evaluare.">
        <source></source>
        <translation>The temperature model gave a value that cannot be used for the evaluation.</translation>
    </message>
    <message id="Modelul a prezis o expunere nevalidă.">
        <source></source>
        <translation>The model predicted an invalid exposure.</translation>
    </message>
    <message id="Modelul a prezis o temperatură nevalidă.">
        <source></source>
        <translation>The model predicted an invalid temperature.</translation>
    </message>
    <message id="Niciun catalog ales nu are fotografii eligibile (editate, cu RAW sau Smart Preview).">
        <source></source>
        <translation>None of the chosen catalogs has eligible photos (edited, with a RAW file or a Smart Preview).</translation>
    </message>
    <message id="Arhivarea a eșuat.">
        <source></source>
        <translation>Archiving failed.</translation>
    </message>
    <message id="Fișierul nu este un profil Vendrel.">
        <source></source>
        <translation>The file is not a Vendrel profile.</translation>
    </message>
    <message id="Cataloagele alese au prea puține fotografii editate pentru a crea un preset (minim 20). Încarcă un preset sau adaugă cataloage.">
        <source></source>
        <translation>The chosen catalogs have too few edited photos to create a preset (at least 20). Load a preset or add catalogs.</translation>
    </message>
    <message id="Actualizările se descarcă numai prin HTTPS.">
        <source></source>
        <translation>Updates are downloaded only over HTTPS.</translation>
    </message>
    <message id="Serverul de actualizări nu a returnat un răspuns HTTPS valid.">
        <source></source>
        <translation>The update server did not return a valid HTTPS response.</translation>
    </message>
    <message id="Actualizarea trebuie semnată de aceeași echipă de dezvoltatori ca aplicația instalată. Buildurile ad-hoc se instalează manual, din managerul de fișiere.">
        <source></source>
        <translation>The update must be signed by the same developer team as the installed app. Ad-hoc builds are installed by hand, from the file manager.</translation>
    </message>
    <message id="Noua aplicație trebuie pregătită separat, pe același volum cu aplicația instalată.">
        <source></source>
        <translation>The new app must be prepared separately, on the same volume as the installed app.</translation>
    </message>
    <message id="Nu este o versiune Vendrel.">
        <source></source>
        <translation>It is not a Vendrel version.</translation>
    </message>
    <message id="Nu există nicio aplicație în arhivă.">
        <source></source>
        <translation>There is no app in the archive.</translation>
    </message>
    <message id="Arhiva actualizării nu poate fi folosită.">
        <source></source>
        <translation>The update archive cannot be used.</translation>
    </message>
    <message id="Documentul de actualizări nu este JSON valid.">
        <source></source>
        <translation>The update document is not valid JSON.</translation>
    </message>
    <message id="Documentul de actualizări nu este un obiect JSON.">
        <source></source>
        <translation>The update document is not a JSON object.</translation>
    </message>
    <message id="Se pregătesc setările fotografiilor…">
        <source></source>
        <translation>Preparing the photos&apos; settings…</translation>
    </message>
    <message id="Contrast">
        <source></source>
        <translation>Contrast</translation>
    </message>
    <message id="Lumini">
        <source></source>
        <translation>Highlights</translation>
    </message>
    <message id="Umbre">
        <source></source>
        <translation>Shadows</translation>
    </message>
    <message id="Albe">
        <source></source>
        <translation>Whites</translation>
    </message>
    <message id="Negre">
        <source></source>
        <translation>Blacks</translation>
    </message>
    <message id="Eliminare ceață">
        <source></source>
        <translation>Dehaze</translation>
    </message>
    <message id="Vibranță">
        <source></source>
        <translation>Vibrance</translation>
    </message>
    <message id="Saturație">
        <source></source>
        <translation>Saturation</translation>
    </message>
    <message id="Cataloage importate">
        <source></source>
        <translation>Imported catalogs</translation>
    </message>
    <message id="Salvezi ajustarea profilului „%1”?">
        <source></source>
        <translation>Save the tuning of the profile “%1”?</translation>
    </message>
    <message id="Modificările nesalvate ale ajustării se pierd dacă nu le salvezi.">
        <source></source>
        <translation>The tuning&apos;s unsaved changes are lost unless you save them.</translation>
    </message>
    <message id="Nu salva">
        <source></source>
        <translation>Don&apos;t save</translation>
    </message>
    <message id="Continuă editarea">
        <source></source>
        <translation>Keep editing</translation>
    </message>
    <message id="Nu am găsit Lightroom Classic. Alege programul în Setări, cardul „Import și export”, la „Calea către Lightroom Classic” → „Schimbă”.">
        <source></source>
        <translation>Lightroom Classic was not found. Choose the program in Settings, card “Import and export”, under “Path to Lightroom Classic” → “Change”.</translation>
    </message>
    <message id="Înainte de a scrie în catalogul Lightroom, aplicația face o copie. Se păstrează doar ultima copie per catalog; după ce ai verificat editările, o poți șterge.">
        <source></source>
        <translation>Before writing into the Lightroom catalog the application makes a copy. Only the last copy per catalog is kept; once you have checked the edits you can delete it.</translation>
    </message>
    <message id="fișierul este folosit de alt program">
        <source></source>
        <translation>the file is in use by another program</translation>
    </message>
    <message id="nu mai este loc pe disc">
        <source></source>
        <translation>there is no space left on the disk</translation>
    </message>
    <message id="fișierul este prea mare pentru discul pe care se scrie">
        <source></source>
        <translation>the file is too large for the disk it is written to</translation>
    </message>
    <message id="nu ai permisiunea necesară">
        <source></source>
        <translation>you do not have the permission needed</translation>
    </message>
    <message id="discul poate fi doar citit">
        <source></source>
        <translation>the disk is read-only</translation>
    </message>
    <message id="fișierul sau dosarul nu există">
        <source></source>
        <translation>the file or folder does not exist</translation>
    </message>
    <message id="o parte a căii nu este un dosar">
        <source></source>
        <translation>part of the path is not a folder</translation>
    </message>
    <message id="fișierul este deteriorat">
        <source></source>
        <translation>the file is damaged</translation>
    </message>
    <message id="discul nu a putut fi citit sau scris">
        <source></source>
        <translation>the disk could not be read or written</translation>
    </message>
    <message id="nu este destulă memorie">
        <source></source>
        <translation>there is not enough memory</translation>
    </message>
    <message id="a apărut o eroare de sistem">
        <source></source>
        <translation>a system error occurred</translation>
    </message>
    <message id="nu are forma unui catalog Lightroom Classic">
        <source></source>
        <translation>it is not in the form of a Lightroom Classic catalog</translation>
    </message>
    <message id="Catalogul nu se poate citi">
        <source></source>
        <translation>The catalog cannot be read</translation>
    </message>
    <message id="Copia catalogului nu a putut fi făcută">
        <source></source>
        <translation>The catalog could not be copied</translation>
    </message>
    <message id="Catalogul nu se poate scrie">
        <source></source>
        <translation>The catalog cannot be written</translation>
    </message>
    <message id="Verificarea catalogului a eșuat">
        <source></source>
        <translation>The catalog check failed</translation>
    </message>
    <message id="Copia de siguranță a catalogului nu a putut fi făcută">
        <source></source>
        <translation>The catalog&apos;s backup could not be made</translation>
    </message>
    <message id="Serverul nu a putut fi găsit; verifică legătura la internet.">
        <source></source>
        <translation>The server could not be found; check the internet connection.</translation>
    </message>
    <message id="Serverul nu poate fi contactat; verifică legătura la internet.">
        <source></source>
        <translation>The server cannot be reached; check the internet connection.</translation>
    </message>
    <message id="Serverul nu a răspuns sau a trimis datele prea încet.">
        <source></source>
        <translation>The server did not answer or sent the data too slowly.</translation>
    </message>
    <message id="Conexiunea securizată cu serverul nu a putut fi verificată.">
        <source></source>
        <translation>The secure connection to the server could not be verified.</translation>
    </message>
    <message id="Legătura cu serverul s-a întrerupt.">
        <source></source>
        <translation>The connection to the server was cut.</translation>
    </message>
    <message id="Nu este destulă memorie.">
        <source></source>
        <translation>There is not enough memory.</translation>
    </message>
    <message id="Datele primite nu au putut fi scrise pe disc.">
        <source></source>
        <translation>The data received could not be written to the disk.</translation>
    </message>
    <message id="Schimbul de date cu serverul a eșuat.">
        <source></source>
        <translation>The exchange of data with the server failed.</translation>
    </message>
    <message id="Programul de actualizare nu poate porni">
        <source></source>
        <translation>The update program cannot start</translation>
    </message>
    <message id="valoare nefinită pentru setarea „%1”">
        <source></source>
        <translation>a value that is not a finite number for the setting “%1”</translation>
    </message>
    <message id="(rădăcină)">
        <source></source>
        <translation>(root)</translation>
    </message>
    <message id="JSON invalid la „%1”: %2">
        <source></source>
        <translation>Invalid JSON at “%1”: %2</translation>
    </message>
    <message id="obiect">
        <source></source>
        <translation>object</translation>
    </message>
    <message id="listă">
        <source></source>
        <translation>list</translation>
    </message>
    <message id="număr">
        <source></source>
        <translation>number</translation>
    </message>
    <message id="altceva">
        <source></source>
        <translation>something else</translation>
    </message>
    <message id="se aștepta %1, s-a găsit %2">
        <source></source>
        <translation>expected %1, found %2</translation>
    </message>
    <message id="cheie obligatorie lipsă">
        <source></source>
        <translation>a required key is missing</translation>
    </message>
    <message id="text care nu este UTF-8 valid într-o înregistrare (%1)">
        <source></source>
        <translation>text that is not valid UTF-8 in a record (%1)</translation>
    </message>
    <message id="text JSON greșit (%1)">
        <source></source>
        <translation>malformed JSON text (%1)</translation>
    </message>
    <message id="număr nefinit (NaN sau infinit) într-o înregistrare">
        <source></source>
        <translation>a number that is not finite (NaN or infinity) in a record</translation>
    </message>
    <message id="număr întreg în afara domeniului">
        <source></source>
        <translation>integer out of range</translation>
    </message>
    <message id="se aștepta un număr întreg">
        <source></source>
        <translation>expected an integer</translation>
    </message>
    <message id="număr întreg">
        <source></source>
        <translation>integer</translation>
    </message>
    <message id="identificator">
        <source></source>
        <translation>identifier</translation>
    </message>
    <message id="identificator UUID greșit">
        <source></source>
        <translation>malformed UUID identifier</translation>
    </message>
    <message id="dată">
        <source></source>
        <translation>date</translation>
    </message>
    <message id="dată ISO-8601 greșită (se aștepta AAAA-LL-ZZTHH:MM:SSZ)">
        <source></source>
        <translation>malformed ISO 8601 date (expected YYYY-MM-DDTHH:MM:SSZ)</translation>
    </message>
    <message id="valoare necunoscută „%1”">
        <source></source>
        <translation>unknown value “%1”</translation>
    </message>
    <message id="Setări Develop nerecunoscute pentru %1; tranzacția a fost anulată.">
        <source></source>
        <translation>Unrecognised Develop settings for %1; the transaction was cancelled.</translation>
    </message>
    <message id="Nu ai corectat nicio fotografie: AI-ul a nimerit toate cele %1.">
        <source></source>
        <translation>You corrected no photo: the AI got all %1 right.</translation>
    </message>
    <message id="Ai corectat %1 din %2 fotografii (în medie %3 EV și %4 K).">
        <source></source>
        <translation>You corrected %1 of %2 photos (on average %3 EV and %4 K).</translation>
    </message>
    <message id="Nu pot calcula Tint-ul din cameră pentru %1.">
        <source></source>
        <translation>The camera&apos;s Tint cannot be computed for %1.</translation>
    </message>
    <message id="percentile cerut pentru o listă goală">
        <source></source>
        <translation>percentiles asked of an empty list</translation>
    </message>
    <message id="Imaginea este prea mică pentru măsurare (%1x%2)">
        <source></source>
        <translation>The image is too small to measure (%1x%2)</translation>
    </message>
    <message id="Imaginea are un număr greșit de valori pentru mărimea ei">
        <source></source>
        <translation>The image has the wrong number of values for its size</translation>
    </message>
    <message id="Proiectul „%1” nu a putut fi salvat: %2">
        <source></source>
        <translation>The project “%1” could not be saved: %2</translation>
    </message>
    <message id="Catalogul nu are fotografii RAW potrivite pe disc.">
        <source></source>
        <translation>The catalog has no suitable RAW photos on disk.</translation>
    </message>
    <message id="fișierul model.ubj este deteriorat.">
        <source></source>
        <translation>the file model.ubj is damaged.</translation>
    </message>
    <message id="Modelul „%1” nu se poate încărca: %2">
        <source></source>
        <translation>The model “%1” cannot be loaded: %2</translation>
    </message>
    <message id="coloana de intrare „%1” este necunoscută.">
        <source></source>
        <translation>the input column “%1” is unknown.</translation>
    </message>
    <message id="numărul de intrări diferă de cel al modelului.">
        <source></source>
        <translation>the number of inputs differs from the model&apos;s.</translation>
    </message>
    <message id="dosarul modelului lipsește.">
        <source></source>
        <translation>the model&apos;s folder is missing.</translation>
    </message>
    <message id="Modelul „%1” a dat valori care nu se pot folosi la evaluare.">
        <source></source>
        <translation>The model “%1” gave values that cannot be used in the evaluation.</translation>
    </message>
    <message id="Coloana țintă „%1” nu există în datele de antrenare.">
        <source></source>
        <translation>The target column “%1” is not in the training data.</translation>
    </message>
    <message id="Coloana „%1” nu există în datele de antrenare.">
        <source></source>
        <translation>The column “%1” is not in the training data.</translation>
    </message>
    <message id="Nu există valori valide pentru ținta „%1”.">
        <source></source>
        <translation>There are no valid values for the target “%1”.</translation>
    </message>
    <message id="Modelul „%1” nu are ieșirea „%2”.">
        <source></source>
        <translation>The model “%1” has no output “%2”.</translation>
    </message>
    <message id="Fără preset">
        <source></source>
        <translation>No preset</translation>
    </message>
    <message id="Nu am putut reveni la aplicația veche: %1. Copia este la %2.">
        <source></source>
        <translation>The old application could not be restored: %1. The copy is at %2.</translation>
    </message>
    <message id="Documentul de actualizări nu are cheia „%1”.">
        <source></source>
        <translation>The update document has no key “%1”.</translation>
    </message>
    <message id="Cheia „%1” din documentul de actualizări nu este un text.">
        <source></source>
        <translation>The key “%1” of the update document is not a text.</translation>
    </message>
    <message id="Versiunea %1 (%2) nu e mai nouă decât cea instalată.">
        <source></source>
        <translation>Version %1 (%2) is not newer than the installed one.</translation>
    </message>
    <message id="Versiunea %1 (%2) este pregătită pentru instalare.">
        <source></source>
        <translation>Version %1 (%2) is ready to install.</translation>
    </message>
    <message id="Fișierul „%1” nu este un XML valid (%2).">
        <source></source>
        <translation>The file “%1” is not valid XML (%2).</translation>
    </message>
    <message id="Fișierul „%1” nu poate fi citit deoarece nu are formatul corect.">
        <source></source>
        <translation>The file “%1” cannot be read because it is not in the right format.</translation>
    </message>
    <message id="Nu pot calcula Tint-ul din cameră pentru %1; exportul s-a oprit.">
        <source></source>
        <translation>The camera&apos;s Tint cannot be computed for %1; the export stopped.</translation>
    </message>
    <message id="Exportul s-a oprit la %1: %2">
        <source></source>
        <translation>The export stopped at %1: %2</translation>
    </message>
    <message id="XMP-ul existent nu se poate îmbina (%1); nu s-a scris nimic.">
        <source></source>
        <translation>The existing XMP cannot be merged (%1); nothing was written.</translation>
    </message>
    <message id="Verificarea îmbinării a eșuat (%1); nu s-a scris nimic.">
        <source></source>
        <translation>Verifying the merge failed (%1); nothing was written.</translation>
    </message>
    <message id="XMP-ul existent folosește prefixul crs pentru alt spațiu de nume; nu s-a scris nimic.">
        <source></source>
        <translation>The existing XMP uses the crs prefix for another namespace; nothing was written.</translation>
    </message>
    <message id="XML invalid">
        <source></source>
        <translation>invalid XML</translation>
    </message>
    <message id="lipsește x:xmpmeta">
        <source></source>
        <translation>x:xmpmeta is missing</translation>
    </message>
    <message id="lipsește rdf:RDF">
        <source></source>
        <translation>rdf:RDF is missing</translation>
    </message>
    <message id="lipsește rdf:Description">
        <source></source>
        <translation>rdf:Description is missing</translation>
    </message>
    <message id="corecții locale">
        <source></source>
        <translation>local corrections</translation>
    </message>
    <message id="lipsește crs:%1">
        <source></source>
        <translation>crs:%1 is missing</translation>
    </message>
    <message id="conținutul necrs diferă; doar în original: %1; doar în rezultat: %2">
        <source></source>
        <translation>the content outside crs differs; only in the original: %1; only in the result: %2</translation>
    </message>
    <message id="Sidecar-ul nou nu este un XML valid (%1); nu s-a scris nimic.">
        <source></source>
        <translation>The new sidecar is not valid XML (%1); nothing was written.</translation>
    </message>
    <message id="nume invalid: ">
        <source></source>
        <translation>invalid name: </translation>
    </message>
    <message id="nume de atribut invalid: ">
        <source></source>
        <translation>invalid attribute name: </translation>
    </message>
    <message id="atribut repetat: ">
        <source></source>
        <translation>repeated attribute: </translation>
    </message>
    <message id="declarație invalidă: ">
        <source></source>
        <translation>invalid declaration: </translation>
    </message>
    <message id="prefix rezervat: ">
        <source></source>
        <translation>reserved prefix: </translation>
    </message>
    <message id="prefix nedeclarat: ">
        <source></source>
        <translation>undeclared prefix: </translation>
    </message>
    <message id="elemente imbricate prea adânc">
        <source></source>
        <translation>elements nested too deep</translation>
    </message>
    <message id="referință la o entitate necunoscută: ">
        <source></source>
        <translation>reference to an unknown entity: </translation>
    </message>
    <message id="%1 (octet %2)">
        <source></source>
        <translation>%1 (byte %2)</translation>
    </message>
    <message id="text în afara elementului rădăcină">
        <source></source>
        <translation>text outside the root element</translation>
    </message>
    <message id="CDATA în afara elementului rădăcină">
        <source></source>
        <translation>CDATA outside the root element</translation>
    </message>
    <message id="declarația DOCTYPE nu este acceptată">
        <source></source>
        <translation>DOCTYPE declarations are not accepted</translation>
    </message>
    <message id="lipsește elementul rădăcină">
        <source></source>
        <translation>the root element is missing</translation>
    </message>
    <message id="mai multe elemente rădăcină">
        <source></source>
        <translation>more than one root element</translation>
    </message>
    <message id="Noua versiune s-a oprit imediat după pornire (starea %1).">
        <source></source>
        <translation>The new version stopped right after it started (exit status %1).</translation>
    </message>
    <message id="Noua versiune s-a oprit imediat după pornire (semnalul %1).">
        <source></source>
        <translation>The new version stopped right after it started (signal %1).</translation>
    </message>
    <message id="Actualizarea nu a reușit">
        <source></source>
        <translation>The update failed</translation>
    </message>
</context>
</TS>
