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
</TS>
