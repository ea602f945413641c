<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ZTV::App</name>
    <message>
        <source>&lt;b&gt;Recording&lt;/b&gt;&lt;br/&gt;Recording has been stopped due to lack of free space/write error</source>
        <translation>&lt;b&gt;Aufnahme&lt;/b&gt;&lt;br/&gt;Die Aufnahme wurde wegen fehlenden Speicherplatzes oder eines Schreibfehlers beendet</translation>
    </message>
    <message>
        <source>&lt;b&gt;File Associations&lt;/b&gt;&lt;br/&gt;File Associations successfully created</source>
        <translation>&lt;b&gt;Dateizuordnungen&lt;/b&gt;&lt;br/&gt;Dateizuordnungen erfolgreich erstellt</translation>
    </message>
    <message>
        <source>Application Crash</source>
        <translation>Programmabsturz</translation>
    </message>
    <message>
        <source>The application has crashed again too fast.&lt;br/&gt;Please contact your distributor for further help.&lt;br/&gt;&lt;br/&gt;Crash minidumps available in: &lt;a href=&apos;%1&apos;&gt;%2&lt;/a&gt;</source>
        <translation>Das Programm ist zu schnell erneut abgestürzt.&lt;br/&gt;Bitte wenden Sie sich für weitere Hilfe an Ihren Händler.&lt;br/&gt;&lt;br/&gt;Absturzberichte finden Sie in: &lt;a href=&apos;%1&apos;&gt;%2&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Crash Reporter&lt;/b&gt;&lt;br/&gt;Crash Report successfully sent</source>
        <translation>&lt;b&gt;Absturzbericht&lt;/b&gt;&lt;br/&gt;Absturzbericht erfolgreich gesendet</translation>
    </message>
    <message>
        <source>&lt;b&gt;Crash Reporter&lt;/b&gt;&lt;br/&gt;Crash Report could not be sent</source>
        <translation>&lt;b&gt;Absturzbericht&lt;/b&gt;&lt;br/&gt;Absturzbericht konnte nicht gesendet werden</translation>
    </message>
    <message>
        <source>Fatal Error: Could not start process due to an unexpected problem with shared memory! error: %1</source>
        <translation>Schwerer Fehler: Das Programm konnte wegen eines unerwarteten Problems mit dem gemeinsamen Speicher nicht starten! Fehler: %1</translation>
    </message>
    <message>
        <source>Already running</source>
        <translation>Läuft bereits</translation>
    </message>
    <message>
        <source>The same application is already running.&lt;br/&gt;Would you like to stop the already running application and start new?</source>
        <translation>Das Programm läuft bereits.&lt;br/&gt;Möchten Sie das laufende Programm beenden und neu starten?</translation>
    </message>
    <message>
        <source>The already running application could not be stopped or killed.&lt;br/&gt;Please use your taskmanager to manually end the process.</source>
        <translation>Das laufende Programm konnte nicht beendet werden.&lt;br/&gt;Bitte beenden Sie den Prozess mit dem Task-Manager.</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Programmfehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Zentavio Crash Reporter</source>
        <translation>Zentavio Absturzbericht</translation>
    </message>
    <message>
        <source>&lt;b&gt;We&apos;re Sorry&lt;/b&gt;&lt;br/&gt;&lt;br/&gt;The application had a problem and crashed.</source>
        <translation>&lt;b&gt;Es tut uns leid&lt;/b&gt;&lt;br/&gt;&lt;br/&gt;Das Programm hatte ein Problem und ist abgestürzt.</translation>
    </message>
    <message>
        <source>To help us diagnose and fix the problem, you can send us a crash report.</source>
        <translation>Damit wir das Problem finden und beheben können, können Sie uns einen Absturzbericht senden.</translation>
    </message>
    <message>
        <source>Please note, that you will need an active internet connection for this to work. The uploaded minidump file can be large and it may take quite some time, depending on your internet connection (open Details for file size).&lt;br/&gt;&lt;br/&gt;The uploading is in the background and will stop whenever the internet is no longer present.</source>
        <translation>Bitte beachten Sie, dass dafür eine Internetverbindung nötig ist. Die hochgeladene Datei kann groß sein und das Hochladen je nach Verbindung einige Zeit dauern (die Dateigröße zeigt Details).&lt;br/&gt;&lt;br/&gt;Das Hochladen läuft im Hintergrund und endet, sobald keine Internetverbindung mehr besteht.</translation>
    </message>
    <message>
        <source>Tell about this crash so we can fix it</source>
        <translation>Diesen Absturz melden, damit wir ihn beheben können</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Add a comment (optional):</source>
        <translation>Kommentar hinzufügen (freiwillig):</translation>
    </message>
    <message>
        <source>Allow the developers to contact me about this report</source>
        <translation>Die Entwickler dürfen mich zu diesem Bericht kontaktieren</translation>
    </message>
    <message>
        <source>Enter your email address here</source>
        <translation>E-Mail-Adresse hier eingeben</translation>
    </message>
    <message>
        <source>Your crash report will be submitted before you quit or restart</source>
        <translation>Ihr Absturzbericht wird vor dem Beenden oder Neustarten gesendet</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Neu starten</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Show download links for the audio stream</source>
        <translation>Download-Links für den Audiostrom anzeigen</translation>
    </message>
    <message>
        <source>Enable the homecall interface and routines (user can still deactivate feature via settings).</source>
        <translation>Nutzungsberichte einschalten (in den Einstellungen weiterhin abschaltbar).</translation>
    </message>
    <message>
        <source>Enable the recording scheduler to be used via the user interface</source>
        <translation>Zeitgesteuerte Aufnahmen in der Oberfläche erlauben</translation>
    </message>
    <message>
        <source>Enable settings for the user interface</source>
        <translation>Einstellungen in der Oberfläche erlauben</translation>
    </message>
    <message>
        <source>Show http port in settings info tab</source>
        <translation>HTTP-Port in den Einstellungen anzeigen</translation>
    </message>
    <message>
        <source>Show service logos or not</source>
        <translation>Senderlogos anzeigen</translation>
    </message>
    <message>
        <source>Show quit option in UI</source>
        <translation>Beenden in der Oberfläche anbieten</translation>
    </message>
    <message>
        <source>Allow to switch themes at runtime</source>
        <translation>Designwechsel zur Laufzeit erlauben</translation>
    </message>
    <message>
        <source>Live USB reception</source>
        <translation>Live-Empfang über USB</translation>
    </message>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>Schwerer Fehler: Kein Speicher mehr - %1 Bytes konnten nicht angefordert werden</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>ZTV::ServiceManager</name>
    <message>
        <source>Change Recording Directory</source>
        <translation>Aufnahmeverzeichnis ändern</translation>
    </message>
    <message>
        <source>Update Service List</source>
        <translation>Senderliste aktualisieren</translation>
    </message>
    <message>
        <source>Scanning for currently available radio services will take a few minutes.</source>
        <translation>Die Suche nach verfügbaren Radiosendern dauert einige Minuten.</translation>
    </message>
    <message>
        <source>Continue?</source>
        <translation>Fortfahren?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Keep previously scanned services</source>
        <translation>Bisher gefundene Sender behalten</translation>
    </message>
    <message>
        <source>Scan additional Frequencies (L-Band)</source>
        <translation>Zusätzliche Frequenzen durchsuchen (L-Band)</translation>
    </message>
    <message>
        <source>Fatal Error: ServiceManager could not load required templates!</source>
        <translation>Schwerer Fehler: Die benötigten Seitenvorlagen konnten nicht geladen werden!</translation>
    </message>
    <message>
        <source>Current Service: </source>
        <translation>Aktueller Sender: </translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>On</source>
        <translation>An</translation>
    </message>
    <message>
        <source>and</source>
        <translation>und</translation>
    </message>
    <message>
        <source>Delayed</source>
        <translation>Verzögert</translation>
    </message>
    <message>
        <source>Instant</source>
        <translation>Sofort</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Hinten</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>Vorne</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>data</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>unlimited</source>
        <translation>unbegrenzt</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Tooltip Settings</source>
        <translation>Tooltips</translation>
    </message>
    <message>
        <source>Mouseover Tooltips give short hints about certain functions and features. You can select wether to show them in a delayed fashion or at all.</source>
        <translation>Tooltips geben kurze Hinweise zu Funktionen, wenn die Maus darüber steht. Sie können wählen, ob sie verzögert oder gar nicht erscheinen.</translation>
    </message>
    <message>
        <source>Bubble Settings</source>
        <translation>Sprechblasen</translation>
    </message>
    <message>
        <source>A bubble message will be shown whenever Dynamic Label+ signals the starts of a new song. You can turn these messages off if so desired.</source>
        <translation>Eine Sprechblase erscheint, sobald Dynamic Label+ den Beginn eines neuen Titels meldet. Sie können diese Meldungen ausschalten.</translation>
    </message>
    <message>
        <source>Themes Settings</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>Theme Settings</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>You can change themes at runtime. Just choose one, but remember that the changes take effect immediately.</source>
        <translation>Das Design lässt sich im laufenden Betrieb wechseln. Die Änderung wirkt sofort.</translation>
    </message>
    <message>
        <source>Notify Settings</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>Notification Settings</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>A bubble message will be shown whenever a notification is popping up. This will be helpful if you don&apos;t want to miss out on important messages while the application is minimized.</source>
        <translation>Zu jeder Benachrichtigung erscheint eine Sprechblase. So verpassen Sie keine wichtige Meldung, während das Programm minimiert ist.</translation>
    </message>
    <message>
        <source>Only report errors</source>
        <translation>Nur Fehler melden</translation>
    </message>
    <message>
        <source>Report errors and warnings</source>
        <translation>Fehler und Warnungen melden</translation>
    </message>
    <message>
        <source>Forward all notifies</source>
        <translation>Alle Benachrichtigungen weiterleiten</translation>
    </message>
    <message>
        <source>Crash Handling Settings</source>
        <translation>Verhalten bei Abstürzen</translation>
    </message>
    <message>
        <source>Crash Handling</source>
        <translation>Verhalten bei Abstürzen</translation>
    </message>
    <message>
        <source>In case of a crash the application can be restarted. Please select the default behaviour:</source>
        <translation>Nach einem Absturz kann das Programm neu gestartet werden. Bitte wählen Sie das Standardverhalten:</translation>
    </message>
    <message>
        <source>Quit the application</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>Restart the application without asking</source>
        <translation>Programm ohne Rückfrage neu starten</translation>
    </message>
    <message>
        <source>(will prevent the crash report dialog from appearing)</source>
        <translation>(der Absturzbericht erscheint dann nicht)</translation>
    </message>
    <message>
        <source>Ask the user what to do</source>
        <translation>Nachfragen</translation>
    </message>
    <message>
        <source>(will open the crash report dialog)</source>
        <translation>(öffnet den Absturzbericht)</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Audio Output Device</source>
        <translation>Audioausgabegerät</translation>
    </message>
    <message>
        <source>Here you can change the currently assigned audio output device. Simply chose another and the application will automatically switch to that device.</source>
        <translation>Hier wählen Sie das Audioausgabegerät. Nach der Auswahl wechselt das Programm sofort zum neuen Gerät.</translation>
    </message>
    <message>
        <source>Recorder Directory</source>
        <translation>Aufnahmeverzeichnis</translation>
    </message>
    <message>
        <source>Open Recording Directory</source>
        <translation>Aufnahmeverzeichnis öffnen</translation>
    </message>
    <message>
        <source>File format of DAB+ mp4 is not playable with every playback software! (The player needs to support the AAC option of 960 transformation length.)&lt;br/&gt;File format of DAB+ Subchannel is not playable with currently known playback software!</source>
        <translation>DAB+-MP4-Dateien spielt nicht jede Software ab (der Player muss AAC mit der Transformationslänge 960 beherrschen).&lt;br/&gt;DAB+-Subkanal-Dateien spielt derzeit keine bekannte Software ab!</translation>
    </message>
    <message>
        <source>For 5.1 Surround transmissions the wave file will carry 6 channels.</source>
        <translation>Bei 5.1-Surround-Sendungen enthält die Wave-Datei 6 Kanäle.</translation>
    </message>
    <message>
        <source>ATTENTION: Recording is currently in progress. Changing these settings will immediately take effect and create a new recording file.</source>
        <translation>ACHTUNG: Es läuft eine Aufnahme. Änderungen wirken sofort und beginnen eine neue Aufnahmedatei.</translation>
    </message>
    <message>
        <source>Recorder Format</source>
        <translation>Aufnahmeformat</translation>
    </message>
    <message>
        <source>Uncompressed Wave File (.wav)</source>
        <translation>Unkomprimierte Wave-Datei (.wav)</translation>
    </message>
    <message>
        <source>DAB+ audio file (.mp4, MPEG-4 HE-AAC)</source>
        <translation>DAB+-Audiodatei (.mp4, MPEG-4 HE-AAC)</translation>
    </message>
    <message>
        <source>MPEG Audio Layer II (.mp2)</source>
        <translation>MPEG-Audio Layer II (.mp2)</translation>
    </message>
    <message>
        <source>DAB+ Subchannel (.dab)</source>
        <translation>DAB+-Subkanal (.dab)</translation>
    </message>
    <message>
        <source>DRM audio file (AAC: .mp4; HVXC/CELP: .wav)</source>
        <translation>DRM-Audiodatei (AAC: .mp4; HVXC/CELP: .wav)</translation>
    </message>
    <message>
        <source>Timelimit of Recording Process</source>
        <translation>Zeitbegrenzung der Aufnahme</translation>
    </message>
    <message>
        <source>Recorder Settings</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>The recording directory can only be changed locally at the moment.</source>
        <translation>Das Aufnahmeverzeichnis lässt sich derzeit nur am Gerät selbst ändern.</translation>
    </message>
    <message>
        <source>Decoder Settings</source>
        <translation>Decoder</translation>
    </message>
    <message>
        <source>Volume Settings</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Mono and Stereo playback only</source>
        <translation>Nur Mono- und Stereowiedergabe</translation>
    </message>
    <message>
        <source>Surround playback if possible</source>
        <translation>Surround-Wiedergabe, wenn möglich</translation>
    </message>
    <message>
        <source>Front Left Speaker</source>
        <translation>Lautsprecher vorne links</translation>
    </message>
    <message>
        <source>Front Right Speaker</source>
        <translation>Lautsprecher vorne rechts</translation>
    </message>
    <message>
        <source>Center Speaker</source>
        <translation>Center-Lautsprecher</translation>
    </message>
    <message>
        <source>Subwoofer</source>
        <translation>Subwoofer</translation>
    </message>
    <message>
        <source>Back Left Speaker</source>
        <translation>Lautsprecher hinten links</translation>
    </message>
    <message>
        <source>Back Right Speaker</source>
        <translation>Lautsprecher hinten rechts</translation>
    </message>
    <message>
        <source>Back Front Adjustment</source>
        <translation>Verhältnis hinten/vorne</translation>
    </message>
    <message>
        <source>Speaker Balance</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Activate this mode</source>
        <translation>Diesen Modus aktivieren</translation>
    </message>
    <message>
        <source>Select your prefered Mode</source>
        <translation>Wählen Sie den bevorzugten Modus</translation>
    </message>
    <message>
        <source>currently active</source>
        <translation>derzeit aktiv</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>These are the predefined hotkeys to control the application while in focus.</source>
        <translation>Diese Tastenkürzel steuern das Programm, solange es im Vordergrund ist.</translation>
    </message>
    <message>
        <source>The following hotkeys are predefined globally and will be active even if application is minimized to tray.</source>
        <translation>Die folgenden Tasten wirken überall, auch wenn das Programm in den Infobereich minimiert ist.</translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation>Strg</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Leertaste</translation>
    </message>
    <message>
        <source>Mute/Unmute Audio</source>
        <translation>Ton aus/ein</translation>
    </message>
    <message>
        <source>Decrease Volume</source>
        <translation>Leiser</translation>
    </message>
    <message>
        <source>Increase Volume</source>
        <translation>Lauter</translation>
    </message>
    <message>
        <source>Select previous service</source>
        <translation>Vorheriger Sender</translation>
    </message>
    <message>
        <source>Select next service</source>
        <translation>Nächster Sender</translation>
    </message>
    <message>
        <source>History: Back</source>
        <translation>Verlauf: Zurück</translation>
    </message>
    <message>
        <source>History: Forward</source>
        <translation>Verlauf: Vor</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Default Zoom</source>
        <translation>Normale Größe</translation>
    </message>
    <message>
        <source>Switch Fullscreen/Window</source>
        <translation>Vollbild/Fenster umschalten</translation>
    </message>
    <message>
        <source>Quit Application</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>Service Selection</source>
        <translation>Senderauswahl</translation>
    </message>
    <message>
        <source>Open up interface in default browser</source>
        <translation>Oberfläche im Standardbrowser öffnen</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>HTTP Settings</source>
        <translation>HTTP</translation>
    </message>
    <message>
        <source>Here you can find useful information about the internal HTTP server settings.</source>
        <translation>Hier finden Sie Angaben zum eingebauten HTTP-Server.</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Spanisch</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Französisch</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>Hindi</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italienisch</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanisch</translation>
    </message>
    <message>
        <source>Norwegian</source>
        <translation>Norwegisch</translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation>Schwedisch</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Türkisch</translation>
    </message>
    <message>
        <source>Service Order</source>
        <translation>Sortierung</translation>
    </message>
    <message>
        <source>Service name</source>
        <translation>Sendername</translation>
    </message>
    <message>
        <source>Ensemble name</source>
        <translation>Ensemble</translation>
    </message>
    <message>
        <source>Programme type</source>
        <translation>Programmart</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>Favourites Only</source>
        <translation>Nur Favoriten</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Rückmeldung</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Neu suchen</translation>
    </message>
    <message>
        <source>Recording Scheduler</source>
        <translation>Aufnahmeplaner</translation>
    </message>
    <message>
        <source>Disable Statistic Links</source>
        <translation>Statistik-Links ausblenden</translation>
    </message>
    <message>
        <source>Enable Statistic Links</source>
        <translation>Statistik-Links einblenden</translation>
    </message>
    <message>
        <source>Anonymous Statistics</source>
        <translation>Anonyme Statistik</translation>
    </message>
    <message>
        <source>&lt;p&gt;You can help improve the application by agreeing to send anonymous statistics. Rest assured that no personal data is sent and no information can be traced back to your person. Any received data is only used to ensure the highest quality possible for this application.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Sie können helfen, das Programm zu verbessern, indem Sie dem Senden anonymer Statistiken zustimmen. Es werden keine persönlichen Daten gesendet, und nichts lässt sich auf Ihre Person zurückführen. Die Daten dienen allein der Qualität dieses Programms.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Click here for details</source>
        <translation>Einzelheiten</translation>
    </message>
    <message>
        <source>&lt;p&gt;The anonymous usage statistics are written locally on hard disk and will be sent when the application is closed down or the next time the application is started depending on internet availability. The last ten sessions are stored to be sent as soon as internet is available. Older session informations will be discarded automatically. Following information is sent:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Version and compilation flags of the user application&lt;/li&gt;&lt;li&gt;Start time and duration of application runtime&lt;/li&gt;&lt;/ul&gt;</source>
        <translation>&lt;p&gt;Die anonyme Nutzungsstatistik wird auf der Festplatte gespeichert und beim Beenden oder beim nächsten Start gesendet, sobald eine Internetverbindung besteht. Die letzten zehn Sitzungen werden aufbewahrt, ältere verworfen. Gesendet wird:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Version und Übersetzungsoptionen des Programms&lt;/li&gt;&lt;li&gt;Startzeit und Laufzeit des Programms&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>Send anonymous statistics to support application quality</source>
        <translation>Anonyme Statistik senden und so die Qualität unterstützen</translation>
    </message>
    <message>
        <source>&lt;p&gt;Here you can send us feedback. Please select the appropriate category and enter your comment in the textarea below.&lt;/p&gt;&lt;p&gt;You can optionally give us your E-Mail if you should want any response. However, we cannot guarantee that we will be able to respond to each feedback.&lt;/p&gt;&lt;p&gt;You can close the feedback window anytime and it will remember the last state when reopened.&lt;/p&gt;&lt;p&gt;Thank you very much for your most valuable feedback!&lt;/p&gt;</source>
        <translation>&lt;p&gt;Hier können Sie uns eine Rückmeldung senden. Wählen Sie eine Kategorie und schreiben Sie Ihren Kommentar in das Feld unten.&lt;/p&gt;&lt;p&gt;Wenn Sie eine Antwort wünschen, geben Sie Ihre E-Mail-Adresse an. Eine Antwort auf jede Rückmeldung können wir nicht versprechen.&lt;/p&gt;&lt;p&gt;Sie können das Fenster jederzeit schließen; beim nächsten Öffnen ist alles wieder da.&lt;/p&gt;&lt;p&gt;Vielen Dank für Ihre Rückmeldung!&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Give normal feedback</source>
        <translation>Allgemeine Rückmeldung</translation>
    </message>
    <message>
        <source>Report a bug</source>
        <translation>Fehler melden</translation>
    </message>
    <message>
        <source>Comment on design and application flow</source>
        <translation>Zu Gestaltung und Bedienung</translation>
    </message>
    <message>
        <source>Your feedback</source>
        <translation>Ihre Rückmeldung</translation>
    </message>
    <message>
        <source>&lt;b&gt;Server Error&lt;/b&gt;&lt;br/&gt;There has been an unexpected server error!</source>
        <translation>&lt;b&gt;Serverfehler&lt;/b&gt;&lt;br/&gt;Es ist ein unerwarteter Serverfehler aufgetreten!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Missing values&lt;/b&gt;&lt;br/&gt;You have to enter a feedback note first!</source>
        <translation>&lt;b&gt;Angaben fehlen&lt;/b&gt;&lt;br/&gt;Bitte schreiben Sie zuerst eine Rückmeldung!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;You are sending feedbacks too fast.&lt;br/&gt;Please wait before trying to send your feedback again:&lt;br/&gt;</source>
        <translation>&lt;b&gt;Rückmeldung senden&lt;/b&gt;&lt;br/&gt;Sie senden Rückmeldungen zu schnell.&lt;br/&gt;Bitte warten Sie, bevor Sie erneut senden:&lt;br/&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;An unknown error has occured</source>
        <translation>&lt;b&gt;Rückmeldung senden&lt;/b&gt;&lt;br/&gt;Ein unbekannter Fehler ist aufgetreten</translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;Your feedback could not be sent since the&lt;br/&gt;server did not respond.&lt;br/&gt;Please try again later.</source>
        <translation>&lt;b&gt;Rückmeldung senden&lt;/b&gt;&lt;br/&gt;Ihre Rückmeldung konnte nicht gesendet werden, da der&lt;br/&gt;Server nicht antwortet.&lt;br/&gt;Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;Your feedback has been successfully received. Thank you!</source>
        <translation>&lt;b&gt;Rückmeldung senden&lt;/b&gt;&lt;br/&gt;Ihre Rückmeldung ist angekommen. Vielen Dank!</translation>
    </message>
    <message>
        <source>Audio Configuration</source>
        <translation>Audio-Konfiguration</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>DL+ Programme-Infos</source>
        <translation>DL+-Programminfos</translation>
    </message>
    <message>
        <source>&lt;b&gt;Do you really want to remove this entry?&lt;/b&gt;</source>
        <translation>&lt;b&gt;Diesen Eintrag wirklich entfernen?&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Invalid recording parameters&lt;/b&gt;&lt;br/&gt;The endtime has been reset to ensure correct values!</source>
        <translation>&lt;b&gt;Ungültige Aufnahmezeiten&lt;/b&gt;&lt;br/&gt;Die Endzeit wurde auf einen gültigen Wert zurückgesetzt!</translation>
    </message>
    <message>
        <source>Loading list</source>
        <translation>Liste wird geladen</translation>
    </message>
    <message>
        <source>Currently no scheduled recordings</source>
        <translation>Derzeit keine geplanten Aufnahmen</translation>
    </message>
    <message>
        <source>Note:&lt;br/&gt;The application must be running to perform a recording.&lt;br/&gt;The scheduler will automatically switch to the required service.</source>
        <translation>Hinweis:&lt;br/&gt;Für eine Aufnahme muss das Programm laufen.&lt;br/&gt;Der Planer schaltet selbst auf den nötigen Sender um.</translation>
    </message>
    <message>
        <source>Schedule a new recording</source>
        <translation>Neue Aufnahme planen</translation>
    </message>
    <message>
        <source>Scheduled Recordings</source>
        <translation>Geplante Aufnahmen</translation>
    </message>
    <message>
        <source>Deleting this entry will stop the recording.</source>
        <translation>Das Entfernen dieses Eintrags beendet die Aufnahme.</translation>
    </message>
    <message>
        <source>Connection to antenna lost</source>
        <translation>Verbindung zur Antenne verloren</translation>
    </message>
    <message>
        <source>Insufficient reception quality</source>
        <translation>Unzureichender Empfang</translation>
    </message>
    <message>
        <source>Weak reception quality</source>
        <translation>Schwacher Empfang</translation>
    </message>
    <message>
        <source>Good reception quality</source>
        <translation>Guter Empfang</translation>
    </message>
    <message>
        <source>Show Audio Configuration</source>
        <translation>Audio-Konfiguration anzeigen</translation>
    </message>
    <message>
        <source>Show DL+ Programme-Infos&lt;br/&gt;and Audio Configuration</source>
        <translation>DL+-Programminfos&lt;br/&gt;und Audio-Konfiguration anzeigen</translation>
    </message>
    <message>
        <source>Cancel input</source>
        <translation>Eingabe abbrechen</translation>
    </message>
    <message>
        <source>Click to enlarge</source>
        <translation>Zum Vergrößern klicken</translation>
    </message>
    <message>
        <source>Click to close</source>
        <translation>Zum Schließen klicken</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Download Audio Stream</source>
        <translation>Audiostream herunterladen</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Nächster Monat</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Voriger Monat</translation>
    </message>
    <message>
        <source>Mark as favourite</source>
        <translation>Als Favorit markieren</translation>
    </message>
    <message>
        <source>Remove from&lt;br/&gt;favourite list</source>
        <translation>Aus den&lt;br/&gt;Favoriten entfernen</translation>
    </message>
    <message>
        <source>Will open up in default browser</source>
        <translation>Öffnet im Standardbrowser</translation>
    </message>
    <message>
        <source>Back to Service Selection</source>
        <translation>Zurück zur Senderauswahl</translation>
    </message>
    <message>
        <source>Click here to jump to the indicated Journaline page</source>
        <translation>Zur angegebenen Journaline-Seite springen</translation>
    </message>
    <message>
        <source>Click here to tune to the indicated broadcast service</source>
        <translation>Auf den angegebenen Sender umschalten</translation>
    </message>
    <message>
        <source>Click here to initiate the phone call</source>
        <translation>Anruf beginnen</translation>
    </message>
    <message>
        <source>Click here to send an SMS text message</source>
        <translation>SMS senden</translation>
    </message>
    <message>
        <source>Mute audio playback</source>
        <translation>Ton aus</translation>
    </message>
    <message>
        <source>Unmute audio playback</source>
        <translation>Ton ein</translation>
    </message>
    <message>
        <source>Adjust Audio Volume</source>
        <translation>Lautstärke einstellen</translation>
    </message>
    <message>
        <source>You currently have no favourites</source>
        <translation>Sie haben noch keine Favoriten</translation>
    </message>
    <message>
        <source>Accept settings</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Open default Mail application</source>
        <translation>E-Mail-Programm öffnen</translation>
    </message>
    <message>
        <source>Open default MMS application</source>
        <translation>MMS-Programm öffnen</translation>
    </message>
    <message>
        <source>Open Recording Scheduler</source>
        <translation>Aufnahmeplaner öffnen</translation>
    </message>
    <message>
        <source>Open Tools</source>
        <translation>Menü öffnen</translation>
    </message>
    <message>
        <source>Open default SMS application</source>
        <translation>SMS-Programm öffnen</translation>
    </message>
    <message>
        <source>Open default Phone application</source>
        <translation>Telefonprogramm öffnen</translation>
    </message>
    <message>
        <source>Recording in progress</source>
        <translation>Aufnahme läuft</translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation>Aufnahme starten</translation>
    </message>
    <message>
        <source>Stop recording&lt;br/&gt;(Programme cannot be switched while recording)</source>
        <translation>Aufnahme beenden&lt;br/&gt;(während der Aufnahme kein Senderwechsel)</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Add as a planned recording</source>
        <translation>Als geplante Aufnahme hinzufügen</translation>
    </message>
    <message>
        <source>Edit this entry</source>
        <translation>Eintrag bearbeiten</translation>
    </message>
    <message>
        <source>Remove this scheduled recording</source>
        <translation>Geplante Aufnahme entfernen</translation>
    </message>
    <message>
        <source>Switch to service</source>
        <translation>Sender wählen</translation>
    </message>
    <message>
        <source>This service includes an Audio Component</source>
        <translation>Dieser Sender enthält Audio</translation>
    </message>
    <message>
        <source>This service includes a Data Component</source>
        <translation>Dieser Sender enthält Daten</translation>
    </message>
    <message>
        <source>This service includes both Audio and Data</source>
        <translation>Dieser Sender enthält Audio und Daten</translation>
    </message>
    <message>
        <source>Waiting for valid data</source>
        <translation>Warte auf gültige Daten</translation>
    </message>
    <message>
        <source>Open Journaline</source>
        <translation>Journaline öffnen</translation>
    </message>
    <message>
        <source>Open Slideshow</source>
        <translation>Diashow öffnen</translation>
    </message>
    <message>
        <source>Open Broadcast Website</source>
        <translation>Broadcast Website öffnen</translation>
    </message>
    <message>
        <source>Broadcast Website</source>
        <translation>Website des Senders</translation>
    </message>
    <message>
        <source>Open EPG</source>
        <translation>EPG öffnen</translation>
    </message>
    <message>
        <source>Open TPEG</source>
        <translation>TPEG öffnen</translation>
    </message>
    <message>
        <source>Show content page to this service</source>
        <translation>Inhaltsseite dieses Senders zeigen</translation>
    </message>
    <message>
        <source>Show copyright information of Zentavio</source>
        <translation>Copyright-Angaben zu Zentavio zeigen</translation>
    </message>
    <message>
        <source>Show Statistics to this service</source>
        <translation>Statistik dieses Senders zeigen</translation>
    </message>
    <message>
        <source>Click to rescan</source>
        <translation>Klicken für neue Suche</translation>
    </message>
    <message>
        <source>Click to set the date and time</source>
        <translation>Datum und Uhrzeit wählen</translation>
    </message>
    <message>
        <source>Click to set the time</source>
        <translation>Uhrzeit wählen</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Su</source>
        <translation>So</translation>
    </message>
    <message>
        <source>Mo</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tu</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>We</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Th</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fr</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sa</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>January</source>
        <translation>Januar</translation>
    </message>
    <message>
        <source>Feburary</source>
        <translation>Februar</translation>
    </message>
    <message>
        <source>March</source>
        <translation>März</translation>
    </message>
    <message>
        <source>April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Dezember</translation>
    </message>
    <message>
        <source>Licenses of additional components</source>
        <translation>Lizenzen weiterer Komponenten</translation>
    </message>
    <message>
        <source>Additional Licenses</source>
        <translation>Weitere Lizenzen</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Components licensed by Zentavio</source>
        <translation>Komponenten, lizenziert von Zentavio</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Module Versions</source>
        <translation>Modulversionen</translation>
    </message>
    <message>
        <source>More Info</source>
        <translation>Mehr erfahren</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>No Services Available</source>
        <translation>Keine Sender verfügbar</translation>
    </message>
    <message>
        <source>You may not select another service while recording is active!</source>
        <translation>Während einer Aufnahme kann kein anderer Sender gewählt werden!</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einrichtung</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>This Month</source>
        <translation>Dieser Monat</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <source>Waiting for Information</source>
        <translation>Warte auf Informationen</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>Schwerer Fehler: Kein Speicher mehr - %1 Bytes konnten nicht angefordert werden</translation>
    </message>
    <message>
        <source>Click here to send an e-mail</source>
        <translation>E-Mail schreiben</translation>
    </message>
    <message>
        <source>Click here to call the callto: handler instead of the tel: handler</source>
        <translation>Mit dem callto:-Programm anrufen statt mit dem tel:-Programm</translation>
    </message>
    <message>
        <source>Click here to show the indicated position or region in Google Earth</source>
        <translation>Ort oder Gebiet in Google Earth zeigen</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Links:</source>
        <translation>Verweise:</translation>
    </message>
    <message>
        <source>Geo Reference:</source>
        <translation>Ortsangabe:</translation>
    </message>
    <message>
        <source>(callto)</source>
        <translation>(callto)</translation>
    </message>
    <message>
        <source>Google Earth</source>
        <translation>Google Earth</translation>
    </message>
    <message>
        <source>(Google Maps)</source>
        <translation>(Google Maps)</translation>
    </message>
    <message>
        <source>This item is not a valid Journaline Object</source>
        <translation>Dies ist kein gültiges Journaline-Objekt</translation>
    </message>
    <message>
        <source>The page content contains invalidly formatted data sections (unknown type or invalid length)</source>
        <translation>Der Seiteninhalt enthält ungültige Datenabschnitte (unbekannte Art oder falsche Länge)</translation>
    </message>
    <message>
        <source>Waiting for a Journaline configuration</source>
        <translation>Warte auf eine Journaline-Konfiguration</translation>
    </message>
    <message>
        <source>Waiting for a valid Journaline configuration (no configuration received so far)</source>
        <translation>Warte auf eine gültige Journaline-Konfiguration (bisher keine empfangen)</translation>
    </message>
    <message>
        <source>The received journaline object fragments contain invalid data.</source>
        <translation>Die empfangenen Teile des Journaline-Objekts enthalten ungültige Daten.</translation>
    </message>
    <message>
        <source>A Journaline Object has to contain a title section first</source>
        <translation>Ein Journaline-Objekt muss mit einem Titel beginnen</translation>
    </message>
    <message>
        <source>Waiting for main menu</source>
        <translation>Warte auf das Hauptmenü</translation>
    </message>
    <message>
        <source>The main menu was not received so far</source>
        <translation>Das Hauptmenü wurde bisher nicht empfangen</translation>
    </message>
    <message>
        <source>Object currently not available</source>
        <translation>Objekt derzeit nicht verfügbar</translation>
    </message>
    <message>
        <source>The requested object is currently not available (not on air, not received yet ...)</source>
        <translation>Das angeforderte Objekt ist derzeit nicht verfügbar (nicht gesendet, noch nicht empfangen ...)</translation>
    </message>
    <message>
        <source>Object content is too large</source>
        <translation>Objektinhalt zu groß</translation>
    </message>
    <message>
        <source>The content of the object is larger than 4092 Bytes.</source>
        <translation>Der Inhalt des Objekts ist größer als 4092 Bytes.</translation>
    </message>
    <message>
        <source>Object no longer available</source>
        <translation>Objekt nicht mehr verfügbar</translation>
    </message>
    <message>
        <source>According to the expiration timeout defined by the broadcast the requested object is no longer available.</source>
        <translation>Das angeforderte Objekt ist nach der vom Sender festgelegten Ablaufzeit nicht mehr verfügbar.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>An unspecified error occured</source>
        <translation>Ein unbekannter Fehler ist aufgetreten</translation>
    </message>
    <message>
        <source>Invalid Journaline Object</source>
        <translation>Ungültiges Journaline-Objekt</translation>
    </message>
    <message>
        <source>Object currently not available ...</source>
        <translation>Objekt derzeit nicht verfügbar ...</translation>
    </message>
    <message>
        <source>Object content is too large (over 4092 Bytes) ...</source>
        <translation>Objektinhalt zu groß (über 4092 Bytes) ...</translation>
    </message>
    <message>
        <source>Object is no longer available ...</source>
        <translation>Objekt ist nicht mehr verfügbar ...</translation>
    </message>
    <message>
        <source>An unspecified error occured ...</source>
        <translation>Ein unbekannter Fehler ist aufgetreten ...</translation>
    </message>
</context>
<context>
    <name>DAB</name>
    <message>
        <source>News</source>
        <translation>Nachrichten</translation>
    </message>
    <message>
        <source>Current Affairs</source>
        <translation>Aktuelles</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Sport</source>
        <translation>Sport</translation>
    </message>
    <message>
        <source>Education</source>
        <translation>Bildung</translation>
    </message>
    <message>
        <source>Drama</source>
        <translation>Hörspiel</translation>
    </message>
    <message>
        <source>Culture</source>
        <translation>Kultur</translation>
    </message>
    <message>
        <source>Science</source>
        <translation>Wissenschaft</translation>
    </message>
    <message>
        <source>Varied</source>
        <translation>Unterhaltung</translation>
    </message>
    <message>
        <source>Pop Music</source>
        <translation>Popmusik</translation>
    </message>
    <message>
        <source>Rock Music</source>
        <translation>Rockmusik</translation>
    </message>
    <message>
        <source>Easy Listening Music</source>
        <translation>Leichte Musik</translation>
    </message>
    <message>
        <source>Light Classical</source>
        <translation>Leichte Klassik</translation>
    </message>
    <message>
        <source>Serious Classical</source>
        <translation>Klassik</translation>
    </message>
    <message>
        <source>Other Music</source>
        <translation>Andere Musik</translation>
    </message>
    <message>
        <source>Weather/meteorology</source>
        <translation>Wetter</translation>
    </message>
    <message>
        <source>Finance/Business</source>
        <translation>Wirtschaft</translation>
    </message>
    <message>
        <source>Social Affairs</source>
        <translation>Soziales</translation>
    </message>
    <message>
        <source>Religion</source>
        <translation>Religion</translation>
    </message>
    <message>
        <source>Phone In</source>
        <translation>Hörertelefon</translation>
    </message>
    <message>
        <source>Travel</source>
        <translation>Reise</translation>
    </message>
    <message>
        <source>Leisure</source>
        <translation>Freizeit</translation>
    </message>
    <message>
        <source>Jazz Music</source>
        <translation>Jazz</translation>
    </message>
    <message>
        <source>Country Music</source>
        <translation>Countrymusik</translation>
    </message>
    <message>
        <source>National Music</source>
        <translation>Landesmusik</translation>
    </message>
    <message>
        <source>Oldies Music</source>
        <translation>Oldies</translation>
    </message>
    <message>
        <source>Folk Music</source>
        <translation>Volksmusik</translation>
    </message>
    <message>
        <source>Documentary</source>
        <translation>Dokumentation</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Französisch</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanisch</translation>
    </message>
    <message>
        <source>Germany</source>
        <translation>Deutschland</translation>
    </message>
    <message>
        <source>United Kingdom</source>
        <translation>Vereinigtes Königreich</translation>
    </message>
    <message>
        <source>Austria</source>
        <translation>Österreich</translation>
    </message>
    <message>
        <source>Switzerland</source>
        <translation>Schweiz</translation>
    </message>
    <message>
        <source>France</source>
        <translation>Frankreich</translation>
    </message>
    <message>
        <source>Italy</source>
        <translation>Italien</translation>
    </message>
    <message>
        <source>Netherlands</source>
        <translation>Niederlande</translation>
    </message>
    <message>
        <source>Belgium</source>
        <translation>Belgien</translation>
    </message>
    <message>
        <source>Denmark</source>
        <translation>Dänemark</translation>
    </message>
    <message>
        <source>Norway</source>
        <translation>Norwegen</translation>
    </message>
    <message>
        <source>Japan</source>
        <translation>Japan</translation>
    </message>
</context>
<context>
    <name>App</name>
    <message>
        <source>&lt;b&gt;Recording&lt;/b&gt;&lt;br/&gt;Recording has been stopped due to lack of free space/write error</source>
        <translation>&lt;b&gt;Aufnahme&lt;/b&gt;&lt;br/&gt;Die Aufnahme wurde beendet: kein freier Speicherplatz oder Schreibfehler</translation>
    </message>
</context>
<context>
    <name>AudioSystem</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>Schwerer Fehler: Kein Speicher mehr - %1 Bytes konnten nicht angefordert werden</translation>
    </message>
    <message>
        <source>Default device</source>
        <translation>Standardgerät</translation>
    </message>
    <message>
        <source>&lt;b&gt;Audio Device Error&lt;/b&gt;&lt;br/&gt;Could not setup given soundcard!&lt;br/&gt;Defaulting back to primary output device..</source>
        <translation>&lt;b&gt;Fehler am Audiogerät&lt;/b&gt;&lt;br/&gt;Die gewählte Soundkarte ließ sich nicht einrichten!&lt;br/&gt;Es wird wieder das Standardausgabegerät verwendet.</translation>
    </message>
</context>
<context>
    <name>Scheduler</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>Schwerer Fehler: Kein Speicher mehr - %1 Bytes konnten nicht angefordert werden</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled recording will start soon&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;Geplante Aufnahme beginnt gleich&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Service missing&lt;/b&gt;&lt;br/&gt;Scheduled recording is delayed until service is available again!&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;Sender fehlt&lt;/b&gt;&lt;br/&gt;Die geplante Aufnahme wartet, bis der Sender wieder verfügbar ist!&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Started scheduled recording&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;Geplante Aufnahme begonnen&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled recording stopped by user&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;Geplante Aufnahme vom Benutzer beendet&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled recording finished&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;Geplante Aufnahme beendet&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
</context>
<context>
    <name>ServiceAudio</name>
    <message>
        <source>&lt;b&gt;Timelimit reached&lt;/b&gt;&lt;br/&gt;Manual recording has been stopped&lt;br/&gt;(see settings, current timelimit: %1)</source>
        <translation>&lt;b&gt;Zeitgrenze erreicht&lt;/b&gt;&lt;br/&gt;Die manuelle Aufnahme wurde beendet&lt;br/&gt;(siehe Einstellungen, derzeitige Zeitgrenze: %1)</translation>
    </message>
    <message>
        <source>&lt;b&gt;Stopped manual recording&lt;/b&gt;&lt;br/&gt;%1 (duration: %2)</source>
        <translation>&lt;b&gt;Manuelle Aufnahme beendet&lt;/b&gt;&lt;br/&gt;%1 (Dauer: %2)</translation>
    </message>
    <message>
        <source>Fatal Error: Could not open file for recording output!</source>
        <translation>Schwerer Fehler: Die Aufnahmedatei konnte nicht geöffnet werden!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Started manual recording&lt;/b&gt;&lt;br/&gt;%1:&lt;br/&gt;%2</source>
        <translation>&lt;b&gt;Manuelle Aufnahme begonnen&lt;/b&gt;&lt;br/&gt;%1:&lt;br/&gt;%2</translation>
    </message>
</context>
<context>
    <name>ServiceAudioDAB</name>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Track #</source>
        <translation>Titelnummer</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Interpret</translation>
    </message>
    <message>
        <source>Composition</source>
        <translation>Werk</translation>
    </message>
    <message>
        <source>Movement</source>
        <translation>Satz</translation>
    </message>
    <message>
        <source>Conductor</source>
        <translation>Dirigent</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Komponist</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Nachrichten</translation>
    </message>
    <message>
        <source>News Local</source>
        <translation>Lokalnachrichten</translation>
    </message>
    <message>
        <source>Stockmarket</source>
        <translation>Börse</translation>
    </message>
    <message>
        <source>Sport</source>
        <translation>Sport</translation>
    </message>
    <message>
        <source>Lottery</source>
        <translation>Lotto</translation>
    </message>
    <message>
        <source>Horoscope</source>
        <translation>Horoskop</translation>
    </message>
    <message>
        <source>Daily Diversion</source>
        <translation>Tagestipp</translation>
    </message>
    <message>
        <source>Health</source>
        <translation>Gesundheit</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Veranstaltung</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>Szene</translation>
    </message>
    <message>
        <source>Cinema</source>
        <translation>Kino</translation>
    </message>
    <message>
        <source>Tv</source>
        <translation>Fernsehen</translation>
    </message>
    <message>
        <source>Date &amp; Time</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Weather</source>
        <translation>Wetter</translation>
    </message>
    <message>
        <source>Traffic</source>
        <translation>Verkehr</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Werbung</translation>
    </message>
    <message>
        <source>Url</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Stationname Short</source>
        <translation>Sendername kurz</translation>
    </message>
    <message>
        <source>Stationname</source>
        <translation>Sendername</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Danach</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>Teil</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Moderation</translation>
    </message>
    <message>
        <source>Editorial Staff</source>
        <translation>Redaktion</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frequenz</translation>
    </message>
    <message>
        <source>Homepage</source>
        <translation>Homepage</translation>
    </message>
    <message>
        <source>Subchannel</source>
        <translation>Unterkanal</translation>
    </message>
    <message>
        <source>Phone Hotline</source>
        <translation>Telefon Hotline</translation>
    </message>
    <message>
        <source>Phone Studio</source>
        <translation>Telefon Studio</translation>
    </message>
    <message>
        <source>Phone Other</source>
        <translation>Telefon sonstige</translation>
    </message>
    <message>
        <source>SMS Studio</source>
        <translation>SMS Studio</translation>
    </message>
    <message>
        <source>SMS Other</source>
        <translation>SMS sonstige</translation>
    </message>
    <message>
        <source>eMail Hotline</source>
        <translation>E-Mail Hotline</translation>
    </message>
    <message>
        <source>eMail Studio</source>
        <translation>E-Mail Studio</translation>
    </message>
    <message>
        <source>eMail Other</source>
        <translation>E-Mail sonstige</translation>
    </message>
    <message>
        <source>MMS Other</source>
        <translation>MMS sonstige</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Chat Center</source>
        <translation>Chat-Zentrale</translation>
    </message>
    <message>
        <source>Vote Question</source>
        <translation>Abstimmung: Frage</translation>
    </message>
    <message>
        <source>Vote Centre</source>
        <translation>Abstimmung: Zentrale</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>Appointment</source>
        <translation>Termin</translation>
    </message>
    <message>
        <source>Identifier</source>
        <translation>Kennung</translation>
    </message>
    <message>
        <source>Purchase</source>
        <translation>Kauf</translation>
    </message>
    <message>
        <source>DataNumberOrLink</source>
        <translation>Nummer oder Verweis</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Programme</source>
        <translation>Sendung</translation>
    </message>
    <message>
        <source>Interactivity</source>
        <translation>Mitmachen</translation>
    </message>
    <message>
        <source>Descriptor</source>
        <translation>Merkmale</translation>
    </message>
</context>
<context>
    <name>ZTV::HttpServer</name>
    <message>
        <source>Fatal Error: Could not open/listen on local http port %1</source>
        <translation>Schwerer Fehler: Der lokale HTTP-Port %1 konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Fatal Error: Could not open/listen on random local http port in the range of 30000 - 60000</source>
        <translation>Schwerer Fehler: Kein zufälliger lokaler HTTP-Port im Bereich 30000 - 60000 konnte geöffnet werden</translation>
    </message>
</context>
<context>
    <name>ZTV::Receiver</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>Schwerer Fehler: Kein Speicher mehr - %1 Bytes konnten nicht angefordert werden</translation>
    </message>
    <message>
        <source>Stop Scan</source>
        <translation>Suche beenden</translation>
    </message>
    <message>
        <source>Fatal Error: Could not create Window Dialog!</source>
        <translation>Schwerer Fehler: Das Dialogfenster konnte nicht erstellt werden!</translation>
    </message>
    <message>
        <source>Scanning through ensembles</source>
        <translation>Ensembles werden durchsucht</translation>
    </message>
    <message>
        <source>Number of services found: </source>
        <translation>Gefundene Sender: </translation>
    </message>
    <message>
        <source>Current ensemble: </source>
        <translation>Aktuelles Ensemble: </translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>Fehlt</translation>
    </message>
    <message>
        <source>The %1 could not be found or is temporarily unavailable.</source>
        <translation>Der %1 wurde nicht gefunden oder ist vorübergehend nicht verfügbar.</translation>
    </message>
    <message>
        <source>Please (re-)insert the %1...</source>
        <translation>Bitte stecken Sie den %1 (erneut) ein ...</translation>
    </message>
    <message>
        <source>The application needs to scan for all available DAB services.</source>
        <translation>Das Programm muss nach allen verfügbaren DAB-Sendern suchen.</translation>
    </message>
    <message>
        <source>This procedure could take a couple minutes</source>
        <translation>Das kann einige Minuten dauern</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Scan needed</source>
        <translation>Suche nötig</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Scan additional frequencies (L-Band)</source>
        <translation>Zusätzliche Frequenzen durchsuchen (L-Band)</translation>
    </message>
    <message>
        <source>Scan aborted.</source>
        <translation>Suche abgebrochen.</translation>
    </message>
    <message>
        <source>Application is going to shutdown.</source>
        <translation>Das Programm wird beendet.</translation>
    </message>
    <message>
        <source>Scan aborted</source>
        <translation>Suche abgebrochen</translation>
    </message>
    <message>
        <source>The scan was aborted but some services were found.</source>
        <translation>Die Suche wurde abgebrochen, einige Sender wurden aber gefunden.</translation>
    </message>
    <message>
        <source>You can now select a service from the list or initiate a rescan via the right-click context menu.</source>
        <translation>Sie können jetzt einen Sender aus der Liste wählen oder über das Kontextmenü (rechte Maustaste) neu suchen.</translation>
    </message>
    <message>
        <source>The scan was aborted before any services could be found.</source>
        <translation>Die Suche wurde abgebrochen, bevor Sender gefunden wurden.</translation>
    </message>
    <message>
        <source>Do you want to restart the scan?</source>
        <translation>Möchten Sie die Suche neu beginnen?</translation>
    </message>
    <message>
        <source>(Selecting No will quit the application)</source>
        <translation>(Mit Nein wird das Programm beendet)</translation>
    </message>
    <message>
        <source>Device Error</source>
        <translation>Gerätefehler</translation>
    </message>
    <message>
        <source>Could not open a connection to the %1.</source>
        <translation>Keine Verbindung zum %1 möglich.</translation>
    </message>
    <message>
        <source>Please reinsert your %1 to continue scanning!</source>
        <translation>Bitte stecken Sie Ihren %1 erneut ein, um die Suche fortzusetzen!</translation>
    </message>
    <message>
        <source>Scan finished</source>
        <translation>Suche beendet</translation>
    </message>
    <message>
        <source>The scan was finished but no services could be found.</source>
        <translation>Die Suche ist beendet, es wurden aber keine Sender gefunden.</translation>
    </message>
    <message>
        <source>Fatal Error: Could not find RTK*.dll modules!</source>
        <translation>Schwerer Fehler: Die RTK*.dll-Module wurden nicht gefunden!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not setup RTK modules!</source>
        <translation>Schwerer Fehler: Die RTK-Module ließen sich nicht einrichten!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not start up the %1!</source>
        <translation>Schwerer Fehler: Der %1 ließ sich nicht starten!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not stop the %1!</source>
        <translation>Schwerer Fehler: Der %1 ließ sich nicht anhalten!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not close connection to the %1!</source>
        <translation>Schwerer Fehler: Die Verbindung zum %1 ließ sich nicht schließen!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not setup the %1!</source>
        <translation>Schwerer Fehler: Der %1 ließ sich nicht einrichten!</translation>
    </message>
</context>
<context>
    <name>ZTV::Scheduler</name>
    <message>
        <source>&lt;b&gt;Not possible&lt;/b&gt;&lt;br/&gt;This recording is in the past!</source>
        <translation>&lt;b&gt;Nicht möglich&lt;/b&gt;&lt;br/&gt;Diese Aufnahme liegt in der Vergangenheit!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Already scheduled&lt;/b&gt;&lt;br/&gt;This recording has already been scheduled!</source>
        <translation>&lt;b&gt;Bereits geplant&lt;/b&gt;&lt;br/&gt;Diese Aufnahme ist schon geplant!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Schedule collision&lt;/b&gt;&lt;br/&gt;Planned recording is colliding with following entries: &lt;ul&gt;%1&lt;/ul&gt;</source>
        <translation>&lt;b&gt;Überschneidung&lt;/b&gt;&lt;br/&gt;Die geplante Aufnahme überschneidet sich mit diesen Einträgen: &lt;ul&gt;%1&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled new recording&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;Neue Aufnahme geplant&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Removed scheduled recording&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;Geplante Aufnahme entfernt&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Removed old entries&lt;/b&gt;&lt;br/&gt;Old entries were removed from scheduled recordings since they were in the past: &lt;ul&gt;%1&lt;/ul&gt;</source>
        <translation>&lt;b&gt;Alte Einträge entfernt&lt;/b&gt;&lt;br/&gt;Diese geplanten Aufnahmen lagen in der Vergangenheit und wurden entfernt: &lt;ul&gt;%1&lt;/ul&gt;</translation>
    </message>
</context>
<context>
    <name>ZTV::ServiceAudio</name>
    <message>
        <source>Currently Playing:
%1 - %2</source>
        <translation>Es läuft:
%1 - %2</translation>
    </message>
    <message>
        <source>Fatal Error: Could not open file for raw output!</source>
        <translation>Schwerer Fehler: Die Datei für die Rohdatenausgabe konnte nicht geöffnet werden!</translation>
    </message>
</context>
<context>
    <name>ZTV::ServiceJournaline</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>Schwerer Fehler: Kein Speicher mehr - %1 Bytes konnten nicht angefordert werden</translation>
    </message>
    <message>
        <source>Fatal Error: Could not initialise RUZRenderer</source>
        <translation>Schwerer Fehler: RUZRenderer ließ sich nicht starten</translation>
    </message>
</context>
<context>
    <name>ZTV::WebView</name>
    <message>
        <source>No Service Selected</source>
        <translation>Kein Sender gewählt</translation>
    </message>
    <message>
        <source>&lt;b&gt;Fullscreen mode&lt;/b&gt;&lt;br/&gt;Hit %1 to switch to Window mode</source>
        <translation>&lt;b&gt;Vollbild&lt;/b&gt;&lt;br/&gt;Mit %1 zurück zur Fensteransicht</translation>
    </message>
    <message>
        <source>&lt;b&gt;Window mode&lt;/b&gt;&lt;br/&gt;Hit %1 to switch to Fullscreen mode</source>
        <translation>&lt;b&gt;Fensteransicht&lt;/b&gt;&lt;br/&gt;Mit %1 zum Vollbild</translation>
    </message>
    <message>
        <source>&lt;b&gt;Recording in progress!&lt;/b&gt;&lt;br/&gt;Closing the application will stop the recording.&lt;br/&gt;Really quit the application?</source>
        <translation>&lt;b&gt;Eine Aufnahme läuft!&lt;/b&gt;&lt;br/&gt;Beim Beenden des Programms endet die Aufnahme.&lt;br/&gt;Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>&lt;b&gt;There are still scheduled recordings!&lt;/b&gt;&lt;br/&gt;Scheduled recordings can only be started when application is running.&lt;br/&gt;Really quit the application?</source>
        <translation>&lt;b&gt;Es sind noch Aufnahmen geplant!&lt;/b&gt;&lt;br/&gt;Geplante Aufnahmen beginnen nur, solange das Programm läuft.&lt;br/&gt;Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>The application got minimized to the tray. To show it again, simply click on the tray icon!</source>
        <translation>Das Programm wurde in den Infobereich minimiert. Ein Klick auf das Symbol zeigt es wieder an!</translation>
    </message>
    <message>
        <source>Service Selection</source>
        <translation>Senderauswahl</translation>
    </message>
    <message>
        <source>Service Order</source>
        <translation>Sortierung</translation>
    </message>
    <message>
        <source>Service name</source>
        <translation>Sendername</translation>
    </message>
    <message>
        <source>Ensemble name</source>
        <translation>Ensemble</translation>
    </message>
    <message>
        <source>Programme type</source>
        <translation>Programmart</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>Favourites Only</source>
        <translation>Nur Favoriten</translation>
    </message>
    <message>
        <source>You currently have no favourites</source>
        <translation>Sie haben noch keine Favoriten</translation>
    </message>
    <message>
        <source>Recording Scheduler</source>
        <translation>Aufnahmeplaner</translation>
    </message>
    <message>
        <source>Open Recording Directory</source>
        <translation>Aufnahmeverzeichnis öffnen</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Ton ein</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Ton aus</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Rückmeldung</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Quit Application</source>
        <translation>Programm beenden</translation>
    </message>
</context>
</TS>
