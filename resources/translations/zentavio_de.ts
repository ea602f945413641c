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
</TS>
