<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>ZTV::App</name>
    <message>
        <source>&lt;b&gt;Recording&lt;/b&gt;&lt;br/&gt;Recording has been stopped due to lack of free space/write error</source>
        <translation>&lt;b&gt;録音&lt;/b&gt;&lt;br/&gt;空き容量の不足または書き込みエラーのため録音を停止しました</translation>
    </message>
    <message>
        <source>&lt;b&gt;File Associations&lt;/b&gt;&lt;br/&gt;File Associations successfully created</source>
        <translation>&lt;b&gt;ファイルの関連付け&lt;/b&gt;&lt;br/&gt;ファイルの関連付けを作成しました</translation>
    </message>
    <message>
        <source>Application Crash</source>
        <translation>アプリケーションのクラッシュ</translation>
    </message>
    <message>
        <source>The application has crashed again too fast.&lt;br/&gt;Please contact your distributor for further help.&lt;br/&gt;&lt;br/&gt;Crash minidumps available in: &lt;a href=&apos;%1&apos;&gt;%2&lt;/a&gt;</source>
        <translation>アプリケーションが短時間に再びクラッシュしました。&lt;br/&gt;販売店にお問い合わせください。&lt;br/&gt;&lt;br/&gt;クラッシュダンプの保存先: &lt;a href=&apos;%1&apos;&gt;%2&lt;/a&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Crash Reporter&lt;/b&gt;&lt;br/&gt;Crash Report successfully sent</source>
        <translation>&lt;b&gt;クラッシュレポート&lt;/b&gt;&lt;br/&gt;クラッシュレポートを送信しました</translation>
    </message>
    <message>
        <source>&lt;b&gt;Crash Reporter&lt;/b&gt;&lt;br/&gt;Crash Report could not be sent</source>
        <translation>&lt;b&gt;クラッシュレポート&lt;/b&gt;&lt;br/&gt;クラッシュレポートを送信できませんでした</translation>
    </message>
    <message>
        <source>Fatal Error: Could not start process due to an unexpected problem with shared memory! error: %1</source>
        <translation>致命的なエラー: 共有メモリの予期しない問題のためプロセスを開始できません。エラー: %1</translation>
    </message>
    <message>
        <source>Already running</source>
        <translation>すでに実行中</translation>
    </message>
    <message>
        <source>The same application is already running.&lt;br/&gt;Would you like to stop the already running application and start new?</source>
        <translation>同じアプリケーションがすでに実行中です。&lt;br/&gt;実行中のアプリケーションを終了して新しく起動しますか?</translation>
    </message>
    <message>
        <source>The already running application could not be stopped or killed.&lt;br/&gt;Please use your taskmanager to manually end the process.</source>
        <translation>実行中のアプリケーションを終了できませんでした。&lt;br/&gt;タスクマネージャーでプロセスを終了してください。</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>アプリケーションエラー</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Zentavio Crash Reporter</source>
        <translation>Zentavio クラッシュレポーター</translation>
    </message>
    <message>
        <source>&lt;b&gt;We&apos;re Sorry&lt;/b&gt;&lt;br/&gt;&lt;br/&gt;The application had a problem and crashed.</source>
        <translation>&lt;b&gt;申し訳ありません&lt;/b&gt;&lt;br/&gt;&lt;br/&gt;アプリケーションで問題が発生し、クラッシュしました。</translation>
    </message>
    <message>
        <source>To help us diagnose and fix the problem, you can send us a crash report.</source>
        <translation>問題の診断と修正のため、クラッシュレポートを送信できます。</translation>
    </message>
    <message>
        <source>Please note, that you will need an active internet connection for this to work. The uploaded minidump file can be large and it may take quite some time, depending on your internet connection (open Details for file size).&lt;br/&gt;&lt;br/&gt;The uploading is in the background and will stop whenever the internet is no longer present.</source>
        <translation>この機能にはインターネット接続が必要です。アップロードするダンプファイルは大きく、接続によっては時間がかかる場合があります(ファイルサイズは詳細を参照)。&lt;br/&gt;&lt;br/&gt;アップロードはバックグラウンドで行われ、インターネット接続がなくなると停止します。</translation>
    </message>
    <message>
        <source>Tell about this crash so we can fix it</source>
        <translation>修正のためにこのクラッシュを報告する</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>詳細</translation>
    </message>
    <message>
        <source>Add a comment (optional):</source>
        <translation>コメントを追加(任意):</translation>
    </message>
    <message>
        <source>Allow the developers to contact me about this report</source>
        <translation>このレポートについて開発者からの連絡を許可する</translation>
    </message>
    <message>
        <source>Enter your email address here</source>
        <translation>メールアドレスを入力してください</translation>
    </message>
    <message>
        <source>Your crash report will be submitted before you quit or restart</source>
        <translation>クラッシュレポートは終了または再起動の前に送信されます</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>再起動</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>終了</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Show download links for the audio stream</source>
        <translation>オーディオストリームのダウンロードリンクを表示</translation>
    </message>
    <message>
        <source>Enable the homecall interface and routines (user can still deactivate feature via settings).</source>
        <translation>利用状況レポートを有効にする(設定で無効にできます)。</translation>
    </message>
    <message>
        <source>Enable the recording scheduler to be used via the user interface</source>
        <translation>ユーザーインターフェイスから録音予約を使えるようにする</translation>
    </message>
    <message>
        <source>Enable settings for the user interface</source>
        <translation>ユーザーインターフェイスの設定を有効にする</translation>
    </message>
    <message>
        <source>Show http port in settings info tab</source>
        <translation>設定の情報タブに HTTP ポートを表示</translation>
    </message>
    <message>
        <source>Show service logos or not</source>
        <translation>サービスのロゴを表示</translation>
    </message>
    <message>
        <source>Show quit option in UI</source>
        <translation>UI に終了を表示</translation>
    </message>
    <message>
        <source>Allow to switch themes at runtime</source>
        <translation>実行中のテーマ切り替えを許可</translation>
    </message>
    <message>
        <source>Live USB reception</source>
        <translation>USB によるライブ受信</translation>
    </message>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>致命的なエラー: メモリ不足 - %1 バイトを確保できません</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
</context>
<context>
    <name>ZTV::ServiceManager</name>
    <message>
        <source>Change Recording Directory</source>
        <translation>録音フォルダーの変更</translation>
    </message>
    <message>
        <source>Update Service List</source>
        <translation>サービス一覧の更新</translation>
    </message>
    <message>
        <source>Scanning for currently available radio services will take a few minutes.</source>
        <translation>受信可能なラジオサービスの検索には数分かかります。</translation>
    </message>
    <message>
        <source>Continue?</source>
        <translation>続行しますか?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
    <message>
        <source>Keep previously scanned services</source>
        <translation>以前に検出したサービスを保持する</translation>
    </message>
    <message>
        <source>Scan additional Frequencies (L-Band)</source>
        <translation>追加の周波数を検索する (Lバンド)</translation>
    </message>
    <message>
        <source>Fatal Error: ServiceManager could not load required templates!</source>
        <translation>致命的なエラー: 必要なテンプレートを読み込めませんでした!</translation>
    </message>
    <message>
        <source>Current Service: </source>
        <translation>現在のサービス: </translation>
    </message>
    <message>
        <source>Off</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>On</source>
        <translation>オン</translation>
    </message>
    <message>
        <source>and</source>
        <translation>と</translation>
    </message>
    <message>
        <source>Delayed</source>
        <translation>遅延表示</translation>
    </message>
    <message>
        <source>Instant</source>
        <translation>すぐに表示</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>後方</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>前方</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>センター</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>プリセット</translation>
    </message>
    <message>
        <source>data</source>
        <translation>データ</translation>
    </message>
    <message>
        <source>unlimited</source>
        <translation>無制限</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>変更</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注意</translation>
    </message>
    <message>
        <source>Tooltip Settings</source>
        <translation>ツールチップ</translation>
    </message>
    <message>
        <source>Mouseover Tooltips give short hints about certain functions and features. You can select wether to show them in a delayed fashion or at all.</source>
        <translation>ツールチップは、マウスを重ねたときに機能の簡単な説明を表示します。遅れて表示するか、表示しないかを選べます。</translation>
    </message>
    <message>
        <source>Bubble Settings</source>
        <translation>吹き出し通知</translation>
    </message>
    <message>
        <source>A bubble message will be shown whenever Dynamic Label+ signals the starts of a new song. You can turn these messages off if so desired.</source>
        <translation>Dynamic Label+ が新しい曲の開始を知らせるたびに吹き出しを表示します。不要ならオフにできます。</translation>
    </message>
    <message>
        <source>Themes Settings</source>
        <translation>テーマ</translation>
    </message>
    <message>
        <source>Theme Settings</source>
        <translation>テーマ</translation>
    </message>
    <message>
        <source>You can change themes at runtime. Just choose one, but remember that the changes take effect immediately.</source>
        <translation>テーマは実行中に切り替えられます。変更はすぐに反映されます。</translation>
    </message>
    <message>
        <source>Notify Settings</source>
        <translation>通知</translation>
    </message>
    <message>
        <source>Notification Settings</source>
        <translation>通知</translation>
    </message>
    <message>
        <source>A bubble message will be shown whenever a notification is popping up. This will be helpful if you don&apos;t want to miss out on important messages while the application is minimized.</source>
        <translation>通知が出るたびに吹き出しを表示します。最小化中も重要なメッセージを見逃しません。</translation>
    </message>
    <message>
        <source>Only report errors</source>
        <translation>エラーのみ通知</translation>
    </message>
    <message>
        <source>Report errors and warnings</source>
        <translation>エラーと警告を通知</translation>
    </message>
    <message>
        <source>Forward all notifies</source>
        <translation>すべての通知を転送</translation>
    </message>
    <message>
        <source>Crash Handling Settings</source>
        <translation>クラッシュ時の動作</translation>
    </message>
    <message>
        <source>Crash Handling</source>
        <translation>クラッシュ時の動作</translation>
    </message>
    <message>
        <source>In case of a crash the application can be restarted. Please select the default behaviour:</source>
        <translation>クラッシュした場合、アプリケーションを再起動できます。既定の動作を選んでください:</translation>
    </message>
    <message>
        <source>Quit the application</source>
        <translation>アプリケーションを終了する</translation>
    </message>
    <message>
        <source>Restart the application without asking</source>
        <translation>確認せずに再起動する</translation>
    </message>
    <message>
        <source>(will prevent the crash report dialog from appearing)</source>
        <translation>(クラッシュレポートは表示されません)</translation>
    </message>
    <message>
        <source>Ask the user what to do</source>
        <translation>どうするか確認する</translation>
    </message>
    <message>
        <source>(will open the crash report dialog)</source>
        <translation>(クラッシュレポートを開きます)</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>オーディオ</translation>
    </message>
    <message>
        <source>Audio Output Device</source>
        <translation>オーディオ出力デバイス</translation>
    </message>
    <message>
        <source>Here you can change the currently assigned audio output device. Simply chose another and the application will automatically switch to that device.</source>
        <translation>ここで出力デバイスを変更できます。選ぶとすぐにそのデバイスに切り替わります。</translation>
    </message>
    <message>
        <source>Recorder Directory</source>
        <translation>録音フォルダー</translation>
    </message>
    <message>
        <source>Open Recording Directory</source>
        <translation>録音フォルダーを開く</translation>
    </message>
    <message>
        <source>File format of DAB+ mp4 is not playable with every playback software! (The player needs to support the AAC option of 960 transformation length.)&lt;br/&gt;File format of DAB+ Subchannel is not playable with currently known playback software!</source>
        <translation>DAB+ の MP4 ファイルはすべての再生ソフトで再生できるわけではありません (変換長 960 の AAC に対応が必要です)。&lt;br/&gt;DAB+ サブチャンネル形式を再生できる既知のソフトは現在ありません!</translation>
    </message>
    <message>
        <source>For 5.1 Surround transmissions the wave file will carry 6 channels.</source>
        <translation>5.1 サラウンド放送では、WAVE ファイルは 6 チャンネルになります。</translation>
    </message>
    <message>
        <source>ATTENTION: Recording is currently in progress. Changing these settings will immediately take effect and create a new recording file.</source>
        <translation>注意: 録音中です。設定を変更するとすぐに反映され、新しい録音ファイルが作成されます。</translation>
    </message>
    <message>
        <source>Recorder Format</source>
        <translation>録音形式</translation>
    </message>
    <message>
        <source>Uncompressed Wave File (.wav)</source>
        <translation>非圧縮 WAVE ファイル (.wav)</translation>
    </message>
    <message>
        <source>DAB+ audio file (.mp4, MPEG-4 HE-AAC)</source>
        <translation>DAB+ オーディオファイル (.mp4, MPEG-4 HE-AAC)</translation>
    </message>
    <message>
        <source>MPEG Audio Layer II (.mp2)</source>
        <translation>MPEG オーディオ レイヤー II (.mp2)</translation>
    </message>
    <message>
        <source>DAB+ Subchannel (.dab)</source>
        <translation>DAB+ サブチャンネル (.dab)</translation>
    </message>
    <message>
        <source>DRM audio file (AAC: .mp4; HVXC/CELP: .wav)</source>
        <translation>DRM オーディオファイル (AAC: .mp4; HVXC/CELP: .wav)</translation>
    </message>
    <message>
        <source>Timelimit of Recording Process</source>
        <translation>録音の時間制限</translation>
    </message>
    <message>
        <source>Recorder Settings</source>
        <translation>録音の設定</translation>
    </message>
    <message>
        <source>The recording directory can only be changed locally at the moment.</source>
        <translation>録音フォルダーは現在ローカルでのみ変更できます。</translation>
    </message>
    <message>
        <source>Decoder Settings</source>
        <translation>デコーダー</translation>
    </message>
    <message>
        <source>Volume Settings</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>Mono and Stereo playback only</source>
        <translation>モノラルとステレオのみ</translation>
    </message>
    <message>
        <source>Surround playback if possible</source>
        <translation>可能ならサラウンド再生</translation>
    </message>
    <message>
        <source>Front Left Speaker</source>
        <translation>フロント左スピーカー</translation>
    </message>
    <message>
        <source>Front Right Speaker</source>
        <translation>フロント右スピーカー</translation>
    </message>
    <message>
        <source>Center Speaker</source>
        <translation>センタースピーカー</translation>
    </message>
    <message>
        <source>Subwoofer</source>
        <translation>サブウーファー</translation>
    </message>
    <message>
        <source>Back Left Speaker</source>
        <translation>リア左スピーカー</translation>
    </message>
    <message>
        <source>Back Right Speaker</source>
        <translation>リア右スピーカー</translation>
    </message>
    <message>
        <source>Back Front Adjustment</source>
        <translation>前後バランス</translation>
    </message>
    <message>
        <source>Speaker Balance</source>
        <translation>左右バランス</translation>
    </message>
    <message>
        <source>Activate this mode</source>
        <translation>このモードを有効にする</translation>
    </message>
    <message>
        <source>Select your prefered Mode</source>
        <translation>希望するモードを選んでください</translation>
    </message>
    <message>
        <source>currently active</source>
        <translation>現在有効</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>ショートカットキー</translation>
    </message>
    <message>
        <source>These are the predefined hotkeys to control the application while in focus.</source>
        <translation>アプリケーションが前面にあるときに使えるショートカットキーです。</translation>
    </message>
    <message>
        <source>The following hotkeys are predefined globally and will be active even if application is minimized to tray.</source>
        <translation>次のキーは、アプリケーションをトレイに最小化していても有効です。</translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation>Ctrl</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>スペース</translation>
    </message>
    <message>
        <source>Mute/Unmute Audio</source>
        <translation>ミュート/ミュート解除</translation>
    </message>
    <message>
        <source>Decrease Volume</source>
        <translation>音量を下げる</translation>
    </message>
    <message>
        <source>Increase Volume</source>
        <translation>音量を上げる</translation>
    </message>
    <message>
        <source>Select previous service</source>
        <translation>前のサービス</translation>
    </message>
    <message>
        <source>Select next service</source>
        <translation>次のサービス</translation>
    </message>
    <message>
        <source>History: Back</source>
        <translation>履歴: 戻る</translation>
    </message>
    <message>
        <source>History: Forward</source>
        <translation>履歴: 進む</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>拡大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Default Zoom</source>
        <translation>標準の大きさ</translation>
    </message>
    <message>
        <source>Switch Fullscreen/Window</source>
        <translation>全画面/ウィンドウの切り替え</translation>
    </message>
    <message>
        <source>Quit Application</source>
        <translation>アプリケーションを終了</translation>
    </message>
    <message>
        <source>Service Selection</source>
        <translation>サービス選択</translation>
    </message>
    <message>
        <source>Open up interface in default browser</source>
        <translation>既定のブラウザーで画面を開く</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>キー</translation>
    </message>
    <message>
        <source>HTTP Settings</source>
        <translation>HTTP の設定</translation>
    </message>
    <message>
        <source>Here you can find useful information about the internal HTTP server settings.</source>
        <translation>内蔵 HTTP サーバーの設定情報です。</translation>
    </message>
    <message>
        <source>German</source>
        <translation>ドイツ語</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>スペイン語</translation>
    </message>
    <message>
        <source>French</source>
        <translation>フランス語</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>ヒンディー語</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>イタリア語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Norwegian</source>
        <translation>ノルウェー語</translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation>スウェーデン語</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>トルコ語</translation>
    </message>
    <message>
        <source>Service Order</source>
        <translation>並び順</translation>
    </message>
    <message>
        <source>Service name</source>
        <translation>サービス名</translation>
    </message>
    <message>
        <source>Ensemble name</source>
        <translation>アンサンブル名</translation>
    </message>
    <message>
        <source>Programme type</source>
        <translation>番組ジャンル</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>国</translation>
    </message>
    <message>
        <source>Favourites Only</source>
        <translation>お気に入りのみ</translation>
    </message>
    <message>
        <source>About</source>
        <translation>このアプリについて</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>著作権</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>フィードバック</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>再スキャン</translation>
    </message>
    <message>
        <source>Recording Scheduler</source>
        <translation>録音スケジューラー</translation>
    </message>
    <message>
        <source>Disable Statistic Links</source>
        <translation>統計リンクを無効にする</translation>
    </message>
    <message>
        <source>Enable Statistic Links</source>
        <translation>統計リンクを有効にする</translation>
    </message>
    <message>
        <source>Anonymous Statistics</source>
        <translation>匿名の統計</translation>
    </message>
    <message>
        <source>&lt;p&gt;You can help improve the application by agreeing to send anonymous statistics. Rest assured that no personal data is sent and no information can be traced back to your person. Any received data is only used to ensure the highest quality possible for this application.&lt;/p&gt;</source>
        <translation>&lt;p&gt;匿名の統計の送信に同意すると、アプリケーションの改善に役立ちます。個人データは送信されず、あなたを特定できる情報もありません。受け取ったデータはアプリケーションの品質向上にのみ使われます。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Click here for details</source>
        <translation>詳細はこちら</translation>
    </message>
    <message>
        <source>&lt;p&gt;The anonymous usage statistics are written locally on hard disk and will be sent when the application is closed down or the next time the application is started depending on internet availability. The last ten sessions are stored to be sent as soon as internet is available. Older session informations will be discarded automatically. Following information is sent:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Version and compilation flags of the user application&lt;/li&gt;&lt;li&gt;Start time and duration of application runtime&lt;/li&gt;&lt;/ul&gt;</source>
        <translation>&lt;p&gt;匿名の利用統計はディスクに保存され、インターネットに接続できるときに、終了時または次回起動時に送信されます。直近 10 回分のセッションを保存し、古いものは自動的に破棄します。送信する情報:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;アプリケーションのバージョンとビルドフラグ&lt;/li&gt;&lt;li&gt;起動時刻と実行時間&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>Send anonymous statistics to support application quality</source>
        <translation>匿名の統計を送信して品質向上に協力する</translation>
    </message>
    <message>
        <source>&lt;p&gt;Here you can send us feedback. Please select the appropriate category and enter your comment in the textarea below.&lt;/p&gt;&lt;p&gt;You can optionally give us your E-Mail if you should want any response. However, we cannot guarantee that we will be able to respond to each feedback.&lt;/p&gt;&lt;p&gt;You can close the feedback window anytime and it will remember the last state when reopened.&lt;/p&gt;&lt;p&gt;Thank you very much for your most valuable feedback!&lt;/p&gt;</source>
        <translation>&lt;p&gt;ここからフィードバックを送信できます。カテゴリーを選び、下の欄にコメントを入力してください。&lt;/p&gt;&lt;p&gt;返信を希望する場合はメールアドレスを入力してください。ただし、すべてに返信できるとは限りません。&lt;/p&gt;&lt;p&gt;ウィンドウはいつでも閉じられ、次に開いたときに内容が戻ります。&lt;/p&gt;&lt;p&gt;貴重なご意見をありがとうございます!&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Give normal feedback</source>
        <translation>一般的なフィードバック</translation>
    </message>
    <message>
        <source>Report a bug</source>
        <translation>不具合を報告</translation>
    </message>
    <message>
        <source>Comment on design and application flow</source>
        <translation>デザインと操作性について</translation>
    </message>
    <message>
        <source>Your feedback</source>
        <translation>フィードバック内容</translation>
    </message>
    <message>
        <source>&lt;b&gt;Server Error&lt;/b&gt;&lt;br/&gt;There has been an unexpected server error!</source>
        <translation>&lt;b&gt;サーバーエラー&lt;/b&gt;&lt;br/&gt;予期しないサーバーエラーが発生しました!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Missing values&lt;/b&gt;&lt;br/&gt;You have to enter a feedback note first!</source>
        <translation>&lt;b&gt;入力がありません&lt;/b&gt;&lt;br/&gt;先にフィードバックを入力してください!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;You are sending feedbacks too fast.&lt;br/&gt;Please wait before trying to send your feedback again:&lt;br/&gt;</source>
        <translation>&lt;b&gt;フィードバックの送信&lt;/b&gt;&lt;br/&gt;送信の間隔が短すぎます。&lt;br/&gt;もう一度送信するまでお待ちください:&lt;br/&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;An unknown error has occured</source>
        <translation>&lt;b&gt;フィードバックの送信&lt;/b&gt;&lt;br/&gt;不明なエラーが発生しました</translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;Your feedback could not be sent since the&lt;br/&gt;server did not respond.&lt;br/&gt;Please try again later.</source>
        <translation>&lt;b&gt;フィードバックの送信&lt;/b&gt;&lt;br/&gt;サーバーが応答しないため&lt;br/&gt;送信できませんでした。&lt;br/&gt;後でもう一度お試しください。</translation>
    </message>
    <message>
        <source>&lt;b&gt;Sending Feedback&lt;/b&gt;&lt;br/&gt;Your feedback has been successfully received. Thank you!</source>
        <translation>&lt;b&gt;フィードバックの送信&lt;/b&gt;&lt;br/&gt;フィードバックを受け付けました。ありがとうございます!</translation>
    </message>
    <message>
        <source>Audio Configuration</source>
        <translation>オーディオ構成</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>ビットレート</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>モード</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>コーデック</translation>
    </message>
    <message>
        <source>DL+ Programme-Infos</source>
        <translation>DL+ 番組情報</translation>
    </message>
    <message>
        <source>&lt;b&gt;Do you really want to remove this entry?&lt;/b&gt;</source>
        <translation>&lt;b&gt;この項目を削除しますか?&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Invalid recording parameters&lt;/b&gt;&lt;br/&gt;The endtime has been reset to ensure correct values!</source>
        <translation>&lt;b&gt;録音の設定が無効です&lt;/b&gt;&lt;br/&gt;終了時刻を正しい値に戻しました!</translation>
    </message>
    <message>
        <source>Loading list</source>
        <translation>一覧を読み込み中</translation>
    </message>
    <message>
        <source>Currently no scheduled recordings</source>
        <translation>予約された録音はありません</translation>
    </message>
    <message>
        <source>Note:&lt;br/&gt;The application must be running to perform a recording.&lt;br/&gt;The scheduler will automatically switch to the required service.</source>
        <translation>注意:&lt;br/&gt;録音するにはアプリケーションが起動している必要があります。&lt;br/&gt;スケジューラーが自動的に必要なサービスに切り替えます。</translation>
    </message>
    <message>
        <source>Schedule a new recording</source>
        <translation>新しい録音を予約</translation>
    </message>
    <message>
        <source>Scheduled Recordings</source>
        <translation>予約済みの録音</translation>
    </message>
    <message>
        <source>Deleting this entry will stop the recording.</source>
        <translation>この項目を削除すると録音が停止します。</translation>
    </message>
    <message>
        <source>Connection to antenna lost</source>
        <translation>アンテナとの接続が切れました</translation>
    </message>
    <message>
        <source>Insufficient reception quality</source>
        <translation>受信品質が不十分です</translation>
    </message>
    <message>
        <source>Weak reception quality</source>
        <translation>受信品質が弱いです</translation>
    </message>
    <message>
        <source>Good reception quality</source>
        <translation>受信品質は良好です</translation>
    </message>
    <message>
        <source>Show Audio Configuration</source>
        <translation>オーディオ構成を表示</translation>
    </message>
    <message>
        <source>Show DL+ Programme-Infos&lt;br/&gt;and Audio Configuration</source>
        <translation>DL+ 番組情報と&lt;br/&gt;オーディオ構成を表示</translation>
    </message>
    <message>
        <source>Cancel input</source>
        <translation>入力を取り消す</translation>
    </message>
    <message>
        <source>Click to enlarge</source>
        <translation>クリックで拡大</translation>
    </message>
    <message>
        <source>Click to close</source>
        <translation>クリックで閉じる</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Download Audio Stream</source>
        <translation>オーディオストリームをダウンロード</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>翌月</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>前月</translation>
    </message>
    <message>
        <source>Mark as favourite</source>
        <translation>お気に入りに追加</translation>
    </message>
    <message>
        <source>Remove from&lt;br/&gt;favourite list</source>
        <translation>お気に入りから&lt;br/&gt;削除</translation>
    </message>
    <message>
        <source>Will open up in default browser</source>
        <translation>既定のブラウザーで開きます</translation>
    </message>
    <message>
        <source>Back to Service Selection</source>
        <translation>サービス選択に戻る</translation>
    </message>
    <message>
        <source>Click here to jump to the indicated Journaline page</source>
        <translation>指定の Journaline ページへ移動</translation>
    </message>
    <message>
        <source>Click here to tune to the indicated broadcast service</source>
        <translation>指定の放送サービスに切り替える</translation>
    </message>
    <message>
        <source>Click here to initiate the phone call</source>
        <translation>電話をかける</translation>
    </message>
    <message>
        <source>Click here to send an SMS text message</source>
        <translation>SMS を送信</translation>
    </message>
    <message>
        <source>Mute audio playback</source>
        <translation>ミュート</translation>
    </message>
    <message>
        <source>Unmute audio playback</source>
        <translation>ミュート解除</translation>
    </message>
    <message>
        <source>Adjust Audio Volume</source>
        <translation>音量を調整</translation>
    </message>
    <message>
        <source>You currently have no favourites</source>
        <translation>お気に入りはまだありません</translation>
    </message>
    <message>
        <source>Accept settings</source>
        <translation>設定を適用</translation>
    </message>
    <message>
        <source>Open default Mail application</source>
        <translation>メールアプリを開く</translation>
    </message>
    <message>
        <source>Open default MMS application</source>
        <translation>MMS アプリを開く</translation>
    </message>
    <message>
        <source>Open Recording Scheduler</source>
        <translation>録音スケジューラーを開く</translation>
    </message>
    <message>
        <source>Open Tools</source>
        <translation>メニューを開く</translation>
    </message>
    <message>
        <source>Open default SMS application</source>
        <translation>SMS アプリを開く</translation>
    </message>
    <message>
        <source>Open default Phone application</source>
        <translation>電話アプリを開く</translation>
    </message>
    <message>
        <source>Recording in progress</source>
        <translation>録音中</translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation>録音を開始</translation>
    </message>
    <message>
        <source>Stop recording&lt;br/&gt;(Programme cannot be switched while recording)</source>
        <translation>録音を停止&lt;br/&gt;(録音中はサービスを切り替えられません)</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Add as a planned recording</source>
        <translation>録音予約に追加</translation>
    </message>
    <message>
        <source>Edit this entry</source>
        <translation>この項目を編集</translation>
    </message>
    <message>
        <source>Remove this scheduled recording</source>
        <translation>この予約を削除</translation>
    </message>
    <message>
        <source>Switch to service</source>
        <translation>このサービスに切り替え</translation>
    </message>
    <message>
        <source>This service includes an Audio Component</source>
        <translation>このサービスには音声があります</translation>
    </message>
    <message>
        <source>This service includes a Data Component</source>
        <translation>このサービスにはデータがあります</translation>
    </message>
    <message>
        <source>This service includes both Audio and Data</source>
        <translation>このサービスには音声とデータがあります</translation>
    </message>
    <message>
        <source>Waiting for valid data</source>
        <translation>有効なデータを待っています</translation>
    </message>
    <message>
        <source>Open Journaline</source>
        <translation>Journaline を開く</translation>
    </message>
    <message>
        <source>Open Slideshow</source>
        <translation>スライドショーを開く</translation>
    </message>
    <message>
        <source>Open Broadcast Website</source>
        <translation>放送ウェブサイトを開く</translation>
    </message>
    <message>
        <source>Broadcast Website</source>
        <translation>放送ウェブサイト</translation>
    </message>
    <message>
        <source>Open EPG</source>
        <translation>EPG を開く</translation>
    </message>
    <message>
        <source>Open TPEG</source>
        <translation>TPEG を開く</translation>
    </message>
    <message>
        <source>Show content page to this service</source>
        <translation>このサービスの内容ページを表示</translation>
    </message>
    <message>
        <source>Show copyright information of Zentavio</source>
        <translation>Zentavio の著作権情報を表示</translation>
    </message>
    <message>
        <source>Show Statistics to this service</source>
        <translation>このサービスの統計を表示</translation>
    </message>
    <message>
        <source>Click to rescan</source>
        <translation>クリックで再スキャン</translation>
    </message>
    <message>
        <source>Click to set the date and time</source>
        <translation>クリックで日時を設定</translation>
    </message>
    <message>
        <source>Click to set the time</source>
        <translation>クリックで時刻を設定</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>年</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>月</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>時</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>分</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Su</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Mo</source>
        <translation>月</translation>
    </message>
    <message>
        <source>Tu</source>
        <translation>火</translation>
    </message>
    <message>
        <source>We</source>
        <translation>水</translation>
    </message>
    <message>
        <source>Th</source>
        <translation>木</translation>
    </message>
    <message>
        <source>Fr</source>
        <translation>金</translation>
    </message>
    <message>
        <source>Sa</source>
        <translation>土</translation>
    </message>
    <message>
        <source>January</source>
        <translation>1月</translation>
    </message>
    <message>
        <source>Feburary</source>
        <translation>2月</translation>
    </message>
    <message>
        <source>March</source>
        <translation>3月</translation>
    </message>
    <message>
        <source>April</source>
        <translation>4月</translation>
    </message>
    <message>
        <source>May</source>
        <translation>5月</translation>
    </message>
    <message>
        <source>June</source>
        <translation>6月</translation>
    </message>
    <message>
        <source>July</source>
        <translation>7月</translation>
    </message>
    <message>
        <source>August</source>
        <translation>8月</translation>
    </message>
    <message>
        <source>September</source>
        <translation>9月</translation>
    </message>
    <message>
        <source>October</source>
        <translation>10月</translation>
    </message>
    <message>
        <source>November</source>
        <translation>11月</translation>
    </message>
    <message>
        <source>December</source>
        <translation>12月</translation>
    </message>
    <message>
        <source>Licenses of additional components</source>
        <translation>追加コンポーネントのライセンス</translation>
    </message>
    <message>
        <source>Additional Licenses</source>
        <translation>追加のライセンス</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>所在地</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Components licensed by Zentavio</source>
        <translation>Zentavio がライセンスするコンポーネント</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>説明</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>長さ</translation>
    </message>
    <message>
        <source>day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>days</source>
        <translation>日</translation>
    </message>
    <message>
        <source>End</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Module Versions</source>
        <translation>モジュールのバージョン</translation>
    </message>
    <message>
        <source>More Info</source>
        <translation>詳細情報</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>今</translation>
    </message>
    <message>
        <source>No Services Available</source>
        <translation>利用できるサービスがありません</translation>
    </message>
    <message>
        <source>You may not select another service while recording is active!</source>
        <translation>録音中は別のサービスを選択できません!</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>送信</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>サービス</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>セットアップ</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>This Month</source>
        <translation>今月</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>無制限</translation>
    </message>
    <message>
        <source>Waiting for Information</source>
        <translation>情報を待っています</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>ウェブサイト</translation>
    </message>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>致命的なエラー: メモリ不足のため %1 バイトを確保できませんでした</translation>
    </message>
    <message>
        <source>Click here to send an e-mail</source>
        <translation>メールを送信</translation>
    </message>
    <message>
        <source>Click here to call the callto: handler instead of the tel: handler</source>
        <translation>tel: ではなく callto: のアプリで電話をかける</translation>
    </message>
    <message>
        <source>Click here to show the indicated position or region in Google Earth</source>
        <translation>この位置または地域を Google Earth で表示</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>前へ</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上へ</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>次へ</translation>
    </message>
    <message>
        <source>Links:</source>
        <translation>リンク:</translation>
    </message>
    <message>
        <source>Geo Reference:</source>
        <translation>位置情報:</translation>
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
        <translation>(Google マップ)</translation>
    </message>
    <message>
        <source>This item is not a valid Journaline Object</source>
        <translation>有効な Journaline オブジェクトではありません</translation>
    </message>
    <message>
        <source>The page content contains invalidly formatted data sections (unknown type or invalid length)</source>
        <translation>ページの内容に不正なデータセクションがあります (不明な種類または不正な長さ)</translation>
    </message>
    <message>
        <source>Waiting for a Journaline configuration</source>
        <translation>Journaline の設定を待っています</translation>
    </message>
    <message>
        <source>Waiting for a valid Journaline configuration (no configuration received so far)</source>
        <translation>有効な Journaline の設定を待っています (まだ受信していません)</translation>
    </message>
    <message>
        <source>The received journaline object fragments contain invalid data.</source>
        <translation>受信した Journaline オブジェクトの断片に不正なデータがあります。</translation>
    </message>
    <message>
        <source>A Journaline Object has to contain a title section first</source>
        <translation>Journaline オブジェクトは最初にタイトルを含む必要があります</translation>
    </message>
    <message>
        <source>Waiting for main menu</source>
        <translation>メインメニューを待っています</translation>
    </message>
    <message>
        <source>The main menu was not received so far</source>
        <translation>メインメニューはまだ受信していません</translation>
    </message>
    <message>
        <source>Object currently not available</source>
        <translation>オブジェクトは現在利用できません</translation>
    </message>
    <message>
        <source>The requested object is currently not available (not on air, not received yet ...)</source>
        <translation>要求したオブジェクトは現在利用できません (放送されていない、まだ受信していない など)</translation>
    </message>
    <message>
        <source>Object content is too large</source>
        <translation>オブジェクトの内容が大きすぎます</translation>
    </message>
    <message>
        <source>The content of the object is larger than 4092 Bytes.</source>
        <translation>オブジェクトの内容が 4092 バイトを超えています。</translation>
    </message>
    <message>
        <source>Object no longer available</source>
        <translation>オブジェクトはもう利用できません</translation>
    </message>
    <message>
        <source>According to the expiration timeout defined by the broadcast the requested object is no longer available.</source>
        <translation>放送で指定された有効期限により、要求したオブジェクトはもう利用できません。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>An unspecified error occured</source>
        <translation>不明なエラーが発生しました</translation>
    </message>
    <message>
        <source>Invalid Journaline Object</source>
        <translation>無効な Journaline オブジェクト</translation>
    </message>
    <message>
        <source>Object currently not available ...</source>
        <translation>オブジェクトは現在利用できません...</translation>
    </message>
    <message>
        <source>Object content is too large (over 4092 Bytes) ...</source>
        <translation>オブジェクトの内容が大きすぎます (4092 バイト超)...</translation>
    </message>
    <message>
        <source>Object is no longer available ...</source>
        <translation>オブジェクトはもう利用できません...</translation>
    </message>
    <message>
        <source>An unspecified error occured ...</source>
        <translation>不明なエラーが発生しました...</translation>
    </message>
</context>
<context>
    <name>DAB</name>
    <message>
        <source>News</source>
        <translation>ニュース</translation>
    </message>
    <message>
        <source>Current Affairs</source>
        <translation>時事</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Sport</source>
        <translation>スポーツ</translation>
    </message>
    <message>
        <source>Education</source>
        <translation>教育</translation>
    </message>
    <message>
        <source>Drama</source>
        <translation>ドラマ</translation>
    </message>
    <message>
        <source>Culture</source>
        <translation>文化</translation>
    </message>
    <message>
        <source>Science</source>
        <translation>科学</translation>
    </message>
    <message>
        <source>Varied</source>
        <translation>バラエティ</translation>
    </message>
    <message>
        <source>Pop Music</source>
        <translation>ポップ</translation>
    </message>
    <message>
        <source>Rock Music</source>
        <translation>ロック</translation>
    </message>
    <message>
        <source>Easy Listening Music</source>
        <translation>イージーリスニング</translation>
    </message>
    <message>
        <source>Light Classical</source>
        <translation>ライトクラシック</translation>
    </message>
    <message>
        <source>Serious Classical</source>
        <translation>クラシック</translation>
    </message>
    <message>
        <source>Other Music</source>
        <translation>その他の音楽</translation>
    </message>
    <message>
        <source>Weather/meteorology</source>
        <translation>天気</translation>
    </message>
    <message>
        <source>Finance/Business</source>
        <translation>経済</translation>
    </message>
    <message>
        <source>Social Affairs</source>
        <translation>社会</translation>
    </message>
    <message>
        <source>Religion</source>
        <translation>宗教</translation>
    </message>
    <message>
        <source>Phone In</source>
        <translation>電話参加</translation>
    </message>
    <message>
        <source>Travel</source>
        <translation>旅行</translation>
    </message>
    <message>
        <source>Leisure</source>
        <translation>レジャー</translation>
    </message>
    <message>
        <source>Jazz Music</source>
        <translation>ジャズ</translation>
    </message>
    <message>
        <source>Country Music</source>
        <translation>カントリー</translation>
    </message>
    <message>
        <source>National Music</source>
        <translation>国内音楽</translation>
    </message>
    <message>
        <source>Oldies Music</source>
        <translation>オールディーズ</translation>
    </message>
    <message>
        <source>Folk Music</source>
        <translation>フォーク</translation>
    </message>
    <message>
        <source>Documentary</source>
        <translation>ドキュメンタリー</translation>
    </message>
    <message>
        <source>German</source>
        <translation>ドイツ語</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>French</source>
        <translation>フランス語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Germany</source>
        <translation>ドイツ</translation>
    </message>
    <message>
        <source>United Kingdom</source>
        <translation>イギリス</translation>
    </message>
    <message>
        <source>Austria</source>
        <translation>オーストリア</translation>
    </message>
    <message>
        <source>Switzerland</source>
        <translation>スイス</translation>
    </message>
    <message>
        <source>France</source>
        <translation>フランス</translation>
    </message>
    <message>
        <source>Italy</source>
        <translation>イタリア</translation>
    </message>
    <message>
        <source>Netherlands</source>
        <translation>オランダ</translation>
    </message>
    <message>
        <source>Belgium</source>
        <translation>ベルギー</translation>
    </message>
    <message>
        <source>Denmark</source>
        <translation>デンマーク</translation>
    </message>
    <message>
        <source>Norway</source>
        <translation>ノルウェー</translation>
    </message>
    <message>
        <source>Japan</source>
        <translation>日本</translation>
    </message>
</context>
<context>
    <name>App</name>
    <message>
        <source>&lt;b&gt;Recording&lt;/b&gt;&lt;br/&gt;Recording has been stopped due to lack of free space/write error</source>
        <translation>&lt;b&gt;録音&lt;/b&gt;&lt;br/&gt;空き容量の不足または書き込みエラーのため録音を停止しました</translation>
    </message>
</context>
<context>
    <name>AudioSystem</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>致命的なエラー: メモリ不足のため %1 バイトを確保できませんでした</translation>
    </message>
    <message>
        <source>Default device</source>
        <translation>既定のデバイス</translation>
    </message>
    <message>
        <source>&lt;b&gt;Audio Device Error&lt;/b&gt;&lt;br/&gt;Could not setup given soundcard!&lt;br/&gt;Defaulting back to primary output device..</source>
        <translation>&lt;b&gt;オーディオデバイスのエラー&lt;/b&gt;&lt;br/&gt;指定のサウンドカードを設定できませんでした!&lt;br/&gt;標準の出力デバイスに戻します。</translation>
    </message>
</context>
<context>
    <name>Scheduler</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>致命的なエラー: メモリ不足のため %1 バイトを確保できませんでした</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled recording will start soon&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;予約した録音がまもなく始まります&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Service missing&lt;/b&gt;&lt;br/&gt;Scheduled recording is delayed until service is available again!&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;サービスがありません&lt;/b&gt;&lt;br/&gt;サービスが再び利用できるまで予約録音を延期します!&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Started scheduled recording&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;予約録音を開始しました&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled recording stopped by user&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;予約録音をユーザーが停止しました&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled recording finished&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;予約録音が終了しました&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
</context>
<context>
    <name>ServiceAudio</name>
    <message>
        <source>&lt;b&gt;Timelimit reached&lt;/b&gt;&lt;br/&gt;Manual recording has been stopped&lt;br/&gt;(see settings, current timelimit: %1)</source>
        <translation>&lt;b&gt;時間制限に達しました&lt;/b&gt;&lt;br/&gt;手動録音を停止しました&lt;br/&gt;(設定を参照、現在の時間制限: %1)</translation>
    </message>
    <message>
        <source>&lt;b&gt;Stopped manual recording&lt;/b&gt;&lt;br/&gt;%1 (duration: %2)</source>
        <translation>&lt;b&gt;手動録音を停止しました&lt;/b&gt;&lt;br/&gt;%1 (長さ: %2)</translation>
    </message>
    <message>
        <source>Fatal Error: Could not open file for recording output!</source>
        <translation>致命的なエラー: 録音ファイルを開けませんでした!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Started manual recording&lt;/b&gt;&lt;br/&gt;%1:&lt;br/&gt;%2</source>
        <translation>&lt;b&gt;手動録音を開始しました&lt;/b&gt;&lt;br/&gt;%1:&lt;br/&gt;%2</translation>
    </message>
</context>
<context>
    <name>ServiceAudioDAB</name>
    <message>
        <source>unknown</source>
        <translation>不明</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>アルバム</translation>
    </message>
    <message>
        <source>Track #</source>
        <translation>トラック番号</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>アーティスト</translation>
    </message>
    <message>
        <source>Composition</source>
        <translation>作品</translation>
    </message>
    <message>
        <source>Movement</source>
        <translation>楽章</translation>
    </message>
    <message>
        <source>Conductor</source>
        <translation>指揮者</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>作曲者</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>バンド</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>コメント</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>ジャンル</translation>
    </message>
    <message>
        <source>News</source>
        <translation>ニュース</translation>
    </message>
    <message>
        <source>News Local</source>
        <translation>地域ニュース</translation>
    </message>
    <message>
        <source>Stockmarket</source>
        <translation>株式市況</translation>
    </message>
    <message>
        <source>Sport</source>
        <translation>スポーツ</translation>
    </message>
    <message>
        <source>Lottery</source>
        <translation>宝くじ</translation>
    </message>
    <message>
        <source>Horoscope</source>
        <translation>星占い</translation>
    </message>
    <message>
        <source>Daily Diversion</source>
        <translation>今日の話題</translation>
    </message>
    <message>
        <source>Health</source>
        <translation>健康</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>イベント</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>シーン</translation>
    </message>
    <message>
        <source>Cinema</source>
        <translation>映画</translation>
    </message>
    <message>
        <source>Tv</source>
        <translation>テレビ</translation>
    </message>
    <message>
        <source>Date &amp; Time</source>
        <translation>日付と時刻</translation>
    </message>
    <message>
        <source>Weather</source>
        <translation>天気</translation>
    </message>
    <message>
        <source>Traffic</source>
        <translation>交通情報</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>警報</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>広告</translation>
    </message>
    <message>
        <source>Url</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>Stationname Short</source>
        <translation>局名 (短縮)</translation>
    </message>
    <message>
        <source>Stationname</source>
        <translation>局名</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>現在</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>次</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>パート</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>司会</translation>
    </message>
    <message>
        <source>Editorial Staff</source>
        <translation>編集部</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>周波数</translation>
    </message>
    <message>
        <source>Homepage</source>
        <translation>ホームページ</translation>
    </message>
    <message>
        <source>Subchannel</source>
        <translation>サブチャンネル</translation>
    </message>
    <message>
        <source>Phone Hotline</source>
        <translation>電話 (ホットライン)</translation>
    </message>
    <message>
        <source>Phone Studio</source>
        <translation>電話 (スタジオ)</translation>
    </message>
    <message>
        <source>Phone Other</source>
        <translation>電話 (その他)</translation>
    </message>
    <message>
        <source>SMS Studio</source>
        <translation>SMS (スタジオ)</translation>
    </message>
    <message>
        <source>SMS Other</source>
        <translation>SMS (その他)</translation>
    </message>
    <message>
        <source>eMail Hotline</source>
        <translation>メール (ホットライン)</translation>
    </message>
    <message>
        <source>eMail Studio</source>
        <translation>メール (スタジオ)</translation>
    </message>
    <message>
        <source>eMail Other</source>
        <translation>メール (その他)</translation>
    </message>
    <message>
        <source>MMS Other</source>
        <translation>MMS (その他)</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>チャット</translation>
    </message>
    <message>
        <source>Chat Center</source>
        <translation>チャットセンター</translation>
    </message>
    <message>
        <source>Vote Question</source>
        <translation>投票の質問</translation>
    </message>
    <message>
        <source>Vote Centre</source>
        <translation>投票センター</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>場所</translation>
    </message>
    <message>
        <source>Appointment</source>
        <translation>日時</translation>
    </message>
    <message>
        <source>Identifier</source>
        <translation>識別子</translation>
    </message>
    <message>
        <source>Purchase</source>
        <translation>購入</translation>
    </message>
    <message>
        <source>DataNumberOrLink</source>
        <translation>番号またはリンク</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>曲</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Programme</source>
        <translation>番組</translation>
    </message>
    <message>
        <source>Interactivity</source>
        <translation>参加</translation>
    </message>
    <message>
        <source>Descriptor</source>
        <translation>記述子</translation>
    </message>
</context>
<context>
    <name>ZTV::HttpServer</name>
    <message>
        <source>Fatal Error: Could not open/listen on local http port %1</source>
        <translation>致命的なエラー: ローカル HTTP ポート %1 を開けませんでした</translation>
    </message>
    <message>
        <source>Fatal Error: Could not open/listen on random local http port in the range of 30000 - 60000</source>
        <translation>致命的なエラー: 30000 - 60000 の範囲でローカル HTTP ポートを開けませんでした</translation>
    </message>
</context>
<context>
    <name>ZTV::Receiver</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>致命的なエラー: メモリ不足のため %1 バイトを確保できませんでした</translation>
    </message>
    <message>
        <source>Stop Scan</source>
        <translation>スキャンを停止</translation>
    </message>
    <message>
        <source>Fatal Error: Could not create Window Dialog!</source>
        <translation>致命的なエラー: ダイアログを作成できませんでした!</translation>
    </message>
    <message>
        <source>Scanning through ensembles</source>
        <translation>アンサンブルをスキャン中</translation>
    </message>
    <message>
        <source>Number of services found: </source>
        <translation>見つかったサービス数: </translation>
    </message>
    <message>
        <source>Current ensemble: </source>
        <translation>現在のアンサンブル: </translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>見つかりません</translation>
    </message>
    <message>
        <source>The %1 could not be found or is temporarily unavailable.</source>
        <translation>%1 が見つからないか、一時的に利用できません。</translation>
    </message>
    <message>
        <source>Please (re-)insert the %1...</source>
        <translation>%1 を (もう一度) 差し込んでください...</translation>
    </message>
    <message>
        <source>The application needs to scan for all available DAB services.</source>
        <translation>利用できるすべての DAB サービスをスキャンする必要があります。</translation>
    </message>
    <message>
        <source>This procedure could take a couple minutes</source>
        <translation>数分かかることがあります</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>続行しますか?</translation>
    </message>
    <message>
        <source>Scan needed</source>
        <translation>スキャンが必要です</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
    <message>
        <source>Scan additional frequencies (L-Band)</source>
        <translation>追加の周波数を検索する (Lバンド)</translation>
    </message>
    <message>
        <source>Scan aborted.</source>
        <translation>スキャンを中止しました。</translation>
    </message>
    <message>
        <source>Application is going to shutdown.</source>
        <translation>アプリケーションを終了します。</translation>
    </message>
    <message>
        <source>Scan aborted</source>
        <translation>スキャン中止</translation>
    </message>
    <message>
        <source>The scan was aborted but some services were found.</source>
        <translation>スキャンは中止されましたが、いくつかのサービスが見つかりました。</translation>
    </message>
    <message>
        <source>You can now select a service from the list or initiate a rescan via the right-click context menu.</source>
        <translation>一覧からサービスを選ぶか、右クリックメニューから再スキャンできます。</translation>
    </message>
    <message>
        <source>The scan was aborted before any services could be found.</source>
        <translation>サービスが見つかる前にスキャンが中止されました。</translation>
    </message>
    <message>
        <source>Do you want to restart the scan?</source>
        <translation>スキャンをやり直しますか?</translation>
    </message>
    <message>
        <source>(Selecting No will quit the application)</source>
        <translation>(「いいえ」を選ぶとアプリケーションを終了します)</translation>
    </message>
    <message>
        <source>Device Error</source>
        <translation>デバイスのエラー</translation>
    </message>
    <message>
        <source>Could not open a connection to the %1.</source>
        <translation>%1 に接続できませんでした。</translation>
    </message>
    <message>
        <source>Please reinsert your %1 to continue scanning!</source>
        <translation>スキャンを続けるには %1 をもう一度差し込んでください!</translation>
    </message>
    <message>
        <source>Scan finished</source>
        <translation>スキャン完了</translation>
    </message>
    <message>
        <source>The scan was finished but no services could be found.</source>
        <translation>スキャンは完了しましたが、サービスは見つかりませんでした。</translation>
    </message>
    <message>
        <source>Fatal Error: Could not find RTK*.dll modules!</source>
        <translation>致命的なエラー: RTK*.dll モジュールが見つかりません!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not setup RTK modules!</source>
        <translation>致命的なエラー: RTK モジュールを設定できませんでした!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not start up the %1!</source>
        <translation>致命的なエラー: %1 を起動できませんでした!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not stop the %1!</source>
        <translation>致命的なエラー: %1 を停止できませんでした!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not close connection to the %1!</source>
        <translation>致命的なエラー: %1 との接続を閉じられませんでした!</translation>
    </message>
    <message>
        <source>Fatal Error: Could not setup the %1!</source>
        <translation>致命的なエラー: %1 を設定できませんでした!</translation>
    </message>
</context>
<context>
    <name>ZTV::Scheduler</name>
    <message>
        <source>&lt;b&gt;Not possible&lt;/b&gt;&lt;br/&gt;This recording is in the past!</source>
        <translation>&lt;b&gt;できません&lt;/b&gt;&lt;br/&gt;この録音は過去の時刻です!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Already scheduled&lt;/b&gt;&lt;br/&gt;This recording has already been scheduled!</source>
        <translation>&lt;b&gt;予約済み&lt;/b&gt;&lt;br/&gt;この録音はすでに予約されています!</translation>
    </message>
    <message>
        <source>&lt;b&gt;Schedule collision&lt;/b&gt;&lt;br/&gt;Planned recording is colliding with following entries: &lt;ul&gt;%1&lt;/ul&gt;</source>
        <translation>&lt;b&gt;予約の重複&lt;/b&gt;&lt;br/&gt;予約した録音が次の項目と重なっています: &lt;ul&gt;%1&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scheduled new recording&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;新しい録音を予約しました&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Removed scheduled recording&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</source>
        <translation>&lt;b&gt;録音予約を削除しました&lt;/b&gt;&lt;br/&gt;%1 - %2:&lt;br/&gt;%3 %4</translation>
    </message>
    <message>
        <source>&lt;b&gt;Removed old entries&lt;/b&gt;&lt;br/&gt;Old entries were removed from scheduled recordings since they were in the past: &lt;ul&gt;%1&lt;/ul&gt;</source>
        <translation>&lt;b&gt;古い項目を削除しました&lt;/b&gt;&lt;br/&gt;過去の時刻になった録音予約を削除しました: &lt;ul&gt;%1&lt;/ul&gt;</translation>
    </message>
</context>
<context>
    <name>ZTV::ServiceAudio</name>
    <message>
        <source>Currently Playing:
%1 - %2</source>
        <translation>再生中:
%1 - %2</translation>
    </message>
    <message>
        <source>Fatal Error: Could not open file for raw output!</source>
        <translation>致命的なエラー: 生データ出力用のファイルを開けませんでした!</translation>
    </message>
</context>
<context>
    <name>ZTV::ServiceJournaline</name>
    <message>
        <source>Fatal Error: Out of memory - could not request %1 bytes</source>
        <translation>致命的なエラー: メモリ不足のため %1 バイトを確保できませんでした</translation>
    </message>
    <message>
        <source>Fatal Error: Could not initialise RUZRenderer</source>
        <translation>致命的なエラー: RUZRenderer を初期化できませんでした</translation>
    </message>
</context>
<context>
    <name>ZTV::WebView</name>
    <message>
        <source>No Service Selected</source>
        <translation>サービスが選択されていません</translation>
    </message>
    <message>
        <source>&lt;b&gt;Fullscreen mode&lt;/b&gt;&lt;br/&gt;Hit %1 to switch to Window mode</source>
        <translation>&lt;b&gt;全画面表示&lt;/b&gt;&lt;br/&gt;%1 でウィンドウ表示に切り替えます</translation>
    </message>
    <message>
        <source>&lt;b&gt;Window mode&lt;/b&gt;&lt;br/&gt;Hit %1 to switch to Fullscreen mode</source>
        <translation>&lt;b&gt;ウィンドウ表示&lt;/b&gt;&lt;br/&gt;%1 で全画面表示に切り替えます</translation>
    </message>
    <message>
        <source>&lt;b&gt;Recording in progress!&lt;/b&gt;&lt;br/&gt;Closing the application will stop the recording.&lt;br/&gt;Really quit the application?</source>
        <translation>&lt;b&gt;録音中です!&lt;/b&gt;&lt;br/&gt;アプリケーションを閉じると録音が停止します。&lt;br/&gt;本当に終了しますか?</translation>
    </message>
    <message>
        <source>&lt;b&gt;There are still scheduled recordings!&lt;/b&gt;&lt;br/&gt;Scheduled recordings can only be started when application is running.&lt;br/&gt;Really quit the application?</source>
        <translation>&lt;b&gt;まだ録音予約があります!&lt;/b&gt;&lt;br/&gt;予約した録音はアプリケーションの実行中にのみ開始されます。&lt;br/&gt;本当に終了しますか?</translation>
    </message>
    <message>
        <source>The application got minimized to the tray. To show it again, simply click on the tray icon!</source>
        <translation>アプリケーションをトレイに最小化しました。もう一度表示するには、トレイのアイコンをクリックしてください!</translation>
    </message>
    <message>
        <source>Service Selection</source>
        <translation>サービス選択</translation>
    </message>
    <message>
        <source>Service Order</source>
        <translation>並び順</translation>
    </message>
    <message>
        <source>Service name</source>
        <translation>サービス名</translation>
    </message>
    <message>
        <source>Ensemble name</source>
        <translation>アンサンブル名</translation>
    </message>
    <message>
        <source>Programme type</source>
        <translation>番組ジャンル</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>国</translation>
    </message>
    <message>
        <source>Favourites Only</source>
        <translation>お気に入りのみ</translation>
    </message>
    <message>
        <source>You currently have no favourites</source>
        <translation>お気に入りはまだありません</translation>
    </message>
    <message>
        <source>Recording Scheduler</source>
        <translation>録音スケジューラー</translation>
    </message>
    <message>
        <source>Open Recording Directory</source>
        <translation>録音フォルダーを開く</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>German</source>
        <translation>ドイツ語</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>ミュート解除</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>ミュート</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>フィードバック</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>著作権</translation>
    </message>
    <message>
        <source>Quit Application</source>
        <translation>アプリケーションを終了</translation>
    </message>
</context>
</TS>
