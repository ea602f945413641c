<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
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
<context>
    <name>ZTV::ServiceManager</name>
    <message>
        <source>Change Recording Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Service List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning for currently available radio services will take a few minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep previously scanned services</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan additional Frequencies (L-Band)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: ServiceManager could not load required templates!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Service: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delayed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Front</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Presets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unlimited</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tooltip Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouseover Tooltips give short hints about certain functions and features. You can select wether to show them in a delayed fashion or at all.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bubble Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A bubble message will be shown whenever Dynamic Label+ signals the starts of a new song. You can turn these messages off if so desired.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Themes Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Theme Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can change themes at runtime. Just choose one, but remember that the changes take effect immediately.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notify Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notification Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A bubble message will be shown whenever a notification is popping up. This will be helpful if you don&apos;t want to miss out on important messages while the application is minimized.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only report errors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report errors and warnings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward all notifies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crash Handling Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crash Handling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In case of a crash the application can be restarted. Please select the default behaviour:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit the application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart the application without asking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(will prevent the crash report dialog from appearing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask the user what to do</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(will open the crash report dialog)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Output Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Here you can change the currently assigned audio output device. Simply chose another and the application will automatically switch to that device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recorder Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Recording Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File format of DAB+ mp4 is not playable with every playback software! (The player needs to support the AAC option of 960 transformation length.)&lt;br/&gt;File format of DAB+ Subchannel is not playable with currently known playback software!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For 5.1 Surround transmissions the wave file will carry 6 channels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ATTENTION: Recording is currently in progress. Changing these settings will immediately take effect and create a new recording file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recorder Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uncompressed Wave File (.wav)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DAB+ audio file (.mp4, MPEG-4 HE-AAC)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPEG Audio Layer II (.mp2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DAB+ Subchannel (.dab)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DRM audio file (AAC: .mp4; HVXC/CELP: .wav)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timelimit of Recording Process</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recorder Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recording directory can only be changed locally at the moment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decoder Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volume Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mono and Stereo playback only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Surround playback if possible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Front Left Speaker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Front Right Speaker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center Speaker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subwoofer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back Left Speaker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back Right Speaker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back Front Adjustment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speaker Balance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activate this mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select your prefered Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>currently active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These are the predefined hotkeys to control the application while in focus.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following hotkeys are predefined globally and will be active even if application is minimized to tray.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute/Unmute Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select previous service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select next service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History: Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch Fullscreen/Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open up interface in default browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTTP Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Here you can find useful information about the internal HTTP server settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>German</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>French</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norwegian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service Order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ensemble name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programme type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Country</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favourites Only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording Scheduler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable Statistic Links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Statistic Links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Anonymous Statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;You can help improve the application by agreeing to send anonymous statistics. Rest assured that no personal data is sent and no information can be traced back to your person. Any received data is only used to ensure the highest quality possible for this application.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here for details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;The anonymous usage statistics are written locally on hard disk and will be sent when the application is closed down or the next time the application is started depending on internet availability. The last ten sessions are stored to be sent as soon as internet is available. Older session informations will be discarded automatically. Following information is sent:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Version and compilation flags of the user application&lt;/li&gt;&lt;li&gt;Start time and duration of application runtime&lt;/li&gt;&lt;/ul&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send anonymous statistics to support application quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;Here you can send us feedback. Please select the appropriate category and enter your comment in the textarea below.&lt;/p&gt;&lt;p&gt;You can optionally give us your E-Mail if you should want any response. However, we cannot guarantee that we will be able to respond to each feedback.&lt;/p&gt;&lt;p&gt;You can close the feedback window anytime and it will remember the last state when reopened.&lt;/p&gt;&lt;p&gt;Thank you very much for your most valuable feedback!&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give normal feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report a bug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment on design and application flow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Server Error&lt;/b&gt;&lt;br/&gt;There has been an unexpected server error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Missing values&lt;/b&gt;&lt;br/&gt;You have to enter a feedback note first!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;You are sending feedbacks too fast.&lt;br/&gt;Please wait before trying to send your feedback again:&lt;br/&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;An unknown error has occured</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;Your feedback could not be sent since the&lt;br/&gt;server did not respond.&lt;br/&gt;Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;Your feedback has been successfully received. Thank you!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Codec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DL+ Programme-Infos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Do you really want to remove this entry?&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Invalid recording parameters&lt;/b&gt;&lt;br/&gt;The endtime has been reset to ensure correct values!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Currently no scheduled recordings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note:&lt;br/&gt;The application must be running to perform a recording.&lt;br/&gt;The scheduler will automatically switch to the required service.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule a new recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scheduled Recordings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleting this entry will stop the recording.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection to antenna lost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insufficient reception quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weak reception quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Good reception quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Audio Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show DL+ Programme-Infos&lt;br/&gt;and Audio Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to enlarge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Audio Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark as favourite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from&lt;br/&gt;favourite list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Will open up in default browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back to Service Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to jump to the indicated Journaline page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to tune to the indicated broadcast service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to initiate the phone call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to send an SMS text message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute audio playback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unmute audio playback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adjust Audio Volume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You currently have no favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open default Mail application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open default MMS application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Recording Scheduler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open default SMS application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open default Phone application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording in progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop recording&lt;br/&gt;(Programme cannot be switched while recording)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add as a planned recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit this entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove this scheduled recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This service includes an Audio Component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This service includes a Data Component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This service includes both Audio and Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for valid data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Journaline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Slideshow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Broadcast Website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Broadcast Website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open EPG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open TPEG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show content page to this service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show copyright information of Zentavio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Statistics to this service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to rescan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to set the date and time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to set the time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Su</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Th</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>January</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feburary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>March</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>April</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>May</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>June</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>July</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>August</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>September</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>October</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>November</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>December</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Licenses of additional components</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Additional Licenses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Components licensed by Zentavio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module Versions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Services Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You may not select another service while recording is active!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This Month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to send an e-mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to call the callto: handler instead of the tel: handler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click here to show the indicated position or region in Google Earth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Links:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Geo Reference:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(callto)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Google Earth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Google Maps)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This item is not a valid Journaline Object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page content contains invalidly formatted data sections (unknown type or invalid length)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for a Journaline configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for a valid Journaline configuration (no configuration received so far)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The received journaline object fragments contain invalid data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A Journaline Object has to contain a title section first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for main menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The main menu was not received so far</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object currently not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The requested object is currently not available (not on air, not received yet ...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object content is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The content of the object is larger than 4092 Bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object no longer available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>According to the expiration timeout defined by the broadcast the requested object is no longer available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unspecified error occured</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Journaline Object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object currently not available ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object content is too large (over 4092 Bytes) ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object is no longer available ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unspecified error occured ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DAB</name>
    <message>
        <source>News</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Affairs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Education</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drama</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Culture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Science</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Varied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pop Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rock Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Easy Listening Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light Classical</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serious Classical</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weather/meteorology</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finance/Business</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Social Affairs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Religion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Travel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leisure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jazz Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Country Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>National Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Oldies Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folk Music</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documentary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>German</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>French</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Germany</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>United Kingdom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Austria</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switzerland</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>France</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Netherlands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Belgium</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Denmark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Japan</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>App</name>
    <message>
        <source>&lt;b&gt;Recording&lt;/b&gt;&lt;br/&gt;Recording has been stopped due to lack of free space/write error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AudioSystem</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Audio Device Error&lt;/b&gt;&lt;br/&gt;Could not setup given soundcard!&lt;br/&gt;Defaulting back to primary output device..</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Scheduler</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled recording will start soon&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Service missing&lt;/b&gt;&lt;br/&gt;Scheduled recording is delayed until service is available again!&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Started scheduled recording&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled recording stopped by user&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled recording finished&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceAudio</name>
    <message>
        <source>&lt;b&gt;Timelimit reached&lt;/b&gt;&lt;br/&gt;Manual recording has been stopped&lt;br/&gt;(see settings, current timelimit: %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Stopped manual recording&lt;/b&gt;&lt;br/&gt;%1 (duration: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not open file for recording output!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Started manual recording&lt;/b&gt;&lt;br/&gt;%1:&lt;br/&gt;%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceAudioDAB</name>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Album</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Track #</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Artist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Composition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Movement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conductor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Composer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Band</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Genre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>News</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>News Local</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stockmarket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lottery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horoscope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daily Diversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Health</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cinema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date &amp; Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weather</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Traffic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stationname Short</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stationname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editorial Staff</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homepage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subchannel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone Hotline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone Studio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMS Studio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMS Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>eMail Hotline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>eMail Studio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>eMail Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MMS Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chat Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vote Question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vote Centre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appointment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identifier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purchase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataNumberOrLink</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interactivity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Descriptor</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZTV::HttpServer</name>
    <message>
        <source>Fatal Error: Could not open/listen on local http port %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not open/listen on random local http port in the range of 30000 - 60000</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZTV::Receiver</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not create Window Dialog!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning through ensembles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of services found: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current ensemble: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 could not be found or is temporarily unavailable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please (re-)insert the %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application needs to scan for all available DAB services.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This procedure could take a couple minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan additional frequencies (L-Band)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan aborted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application is going to shutdown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan aborted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scan was aborted but some services were found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can now select a service from the list or initiate a rescan via the right-click context menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scan was aborted before any services could be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to restart the scan?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Selecting No will quit the application)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open a connection to the %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please reinsert your %1 to continue scanning!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scan was finished but no services could be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not find RTK*.dll modules!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not setup RTK modules!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not start up the %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not stop the %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not close connection to the %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not setup the %1!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZTV::Scheduler</name>
    <message>
        <source>&lt;b&gt;Not possible&lt;/b&gt;&lt;br/&gt;This recording is in the past!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Already scheduled&lt;/b&gt;&lt;br/&gt;This recording has already been scheduled!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Schedule collision&lt;/b&gt;&lt;br/&gt;Planned recording is colliding with following entries: &lt;ul&gt;%1&lt;/ul&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled new recording&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Removed scheduled recording&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Removed old entries&lt;/b&gt;&lt;br/&gt;Old entries were removed from scheduled recordings since they were in the past: &lt;ul&gt;%1&lt;/ul&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZTV::ServiceAudio</name>
    <message>
        <source>Currently Playing:
%1 - %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not open file for raw output!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZTV::ServiceJournaline</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error: Could not initialise RUZRenderer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ZTV::WebView</name>
    <message>
        <source>No Service Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Fullscreen mode&lt;/b&gt;&lt;br/&gt;Hit %1 to switch to Window mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Window mode&lt;/b&gt;&lt;br/&gt;Hit %1 to switch to Fullscreen mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Recording in progress!&lt;/b&gt;&lt;br/&gt;Closing the application will stop the recording.&lt;br/&gt;Really quit the application?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;There are still scheduled recordings!&lt;/b&gt;&lt;br/&gt;Scheduled recordings can only be started when application is running.&lt;br/&gt;Really quit the application?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application got minimized to the tray. To show it again, simply click on the tray icon!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service Order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ensemble name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programme type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Country</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favourites Only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You currently have no favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording Scheduler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Recording Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>German</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Application</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
