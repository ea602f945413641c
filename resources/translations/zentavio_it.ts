<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>ZTV::App</name>
    <message>
        <source>&lt;b&gt;Recording&lt;/b&gt;&lt;br/&gt;Recording has been stopped due to lack of free space/write error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;File Associations&lt;/b&gt;&lt;br/&gt;File Associations successfully created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application Crash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application has crashed again too fast.&lt;br/&gt;Please contact your distributor for further help.&lt;br/&gt;&lt;br/&gt;Crash minidumps available in: &lt;a href=&apos;%1&apos;&gt;%2&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Crash Reporter&lt;/b&gt;&lt;br/&gt;Crash Report successfully sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Crash Reporter&lt;/b&gt;&lt;br/&gt;Crash Report could not be sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not start process due to an unexpected problem with shared memory! error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The same application is already running.&lt;br/&gt;Would you like to stop the already running application and start new?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The already running application could not be stopped or killed.&lt;br/&gt;Please use your taskmanager to manually end the process.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Zentavio Crash Reporter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;We&apos;re Sorry&lt;/b&gt;&lt;br/&gt;&lt;br/&gt;The application had a problem and crashed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To help us diagnose and fix the problem, you can send us a crash report.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please note, that you will need an active internet connection for this to work. The uploaded minidump file can be large and it may take quite some time, depending on your internet connection (open Details for file size).&lt;br/&gt;&lt;br/&gt;The uploading is in the background and will stop whenever the internet is no longer present.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tell about this crash so we can fix it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a comment (optional):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow the developers to contact me about this report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your email address here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your crash report will be submitted before you quit or restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Show download links for the audio stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable the homecall interface and routines (user can still deactivate feature via settings).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable the recording scheduler to be used via the user interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable settings for the user interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show http port in settings info tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show service logos or not</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show quit option in UI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow to switch themes at runtime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live USB reception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
