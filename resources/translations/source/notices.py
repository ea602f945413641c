# The texts that the other parts of the program show (notices, dialogs, the window's menus, the names of the
# DL Plus content types), by translation context, with their German and Japanese translations; make_ts.py
# writes them into the .ts sources. Keys are the English source texts exactly as the program has them.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from interface import T as INTERFACE

def interface_texts(*sources):
    """Texts that the pages show too, translated as they are there."""
    return {source: INTERFACE[source] for source in sources}

OUT_OF_MEMORY = "Fatal Error: Out of memory - could not request %1 bytes"

T = {
"App": {
"<b>Recording</b><br/>Recording has been stopped due to lack of free space/write error": ("<b>Aufnahme</b><br/>Die Aufnahme wurde beendet: kein freier Speicherplatz oder Schreibfehler", "<b>録音</b><br/>空き容量の不足または書き込みエラーのため録音を停止しました"),
},
"AudioSystem": {
**interface_texts(OUT_OF_MEMORY),
"Default device": ("Standardgerät", "既定のデバイス"),
"<b>Audio Device Error</b><br/>Could not setup given soundcard!<br/>Defaulting back to primary output device..": ("<b>Fehler am Audiogerät</b><br/>Die gewählte Soundkarte ließ sich nicht einrichten!<br/>Es wird wieder das Standardausgabegerät verwendet.", "<b>オーディオデバイスのエラー</b><br/>指定のサウンドカードを設定できませんでした!<br/>標準の出力デバイスに戻します。"),
},
"Scheduler": {
**interface_texts(OUT_OF_MEMORY),
"<b>Scheduled recording will start soon</b><br/>%1 - %2:<br/>%3 %4": ("<b>Geplante Aufnahme beginnt gleich</b><br/>%1 - %2:<br/>%3 %4", "<b>予約した録音がまもなく始まります</b><br/>%1 - %2:<br/>%3 %4"),
"<b>Service missing</b><br/>Scheduled recording is delayed until service is available again!<br/>%1 - %2:<br/>%3 %4": ("<b>Sender fehlt</b><br/>Die geplante Aufnahme wartet, bis der Sender wieder verfügbar ist!<br/>%1 - %2:<br/>%3 %4", "<b>サービスがありません</b><br/>サービスが再び利用できるまで予約録音を延期します!<br/>%1 - %2:<br/>%3 %4"),
"<b>Started scheduled recording</b><br/>%1 - %2:<br/>%3 %4": ("<b>Geplante Aufnahme begonnen</b><br/>%1 - %2:<br/>%3 %4", "<b>予約録音を開始しました</b><br/>%1 - %2:<br/>%3 %4"),
"<b>Scheduled recording stopped by user</b><br/>%1 - %2:<br/>%3 %4": ("<b>Geplante Aufnahme vom Benutzer beendet</b><br/>%1 - %2:<br/>%3 %4", "<b>予約録音をユーザーが停止しました</b><br/>%1 - %2:<br/>%3 %4"),
"<b>Scheduled recording finished</b><br/>%1 - %2:<br/>%3 %4": ("<b>Geplante Aufnahme beendet</b><br/>%1 - %2:<br/>%3 %4", "<b>予約録音が終了しました</b><br/>%1 - %2:<br/>%3 %4"),
},
"ServiceAudio": {
"<b>Timelimit reached</b><br/>Manual recording has been stopped<br/>(see settings, current timelimit: %1)": ("<b>Zeitgrenze erreicht</b><br/>Die manuelle Aufnahme wurde beendet<br/>(siehe Einstellungen, derzeitige Zeitgrenze: %1)", "<b>時間制限に達しました</b><br/>手動録音を停止しました<br/>(設定を参照、現在の時間制限: %1)"),
"<b>Stopped manual recording</b><br/>%1 (duration: %2)": ("<b>Manuelle Aufnahme beendet</b><br/>%1 (Dauer: %2)", "<b>手動録音を停止しました</b><br/>%1 (長さ: %2)"),
"Fatal Error: Could not open file for recording output!": ("Schwerer Fehler: Die Aufnahmedatei konnte nicht geöffnet werden!", "致命的なエラー: 録音ファイルを開けませんでした!"),
"<b>Started manual recording</b><br/>%1:<br/>%2": ("<b>Manuelle Aufnahme begonnen</b><br/>%1:<br/>%2", "<b>手動録音を開始しました</b><br/>%1:<br/>%2"),
},
"ServiceAudioDAB": {
"unknown": ("unbekannt", "不明"), "Title": ("Titel", "タイトル"), "Album": ("Album", "アルバム"), "Track #": ("Titelnummer", "トラック番号"),
"Artist": ("Interpret", "アーティスト"), "Composition": ("Werk", "作品"), "Movement": ("Satz", "楽章"), "Conductor": ("Dirigent", "指揮者"),
"Composer": ("Komponist", "作曲者"), "Band": ("Band", "バンド"), "Comment": ("Kommentar", "コメント"), "Genre": ("Genre", "ジャンル"),
"News": ("Nachrichten", "ニュース"), "News Local": ("Lokalnachrichten", "地域ニュース"), "Stockmarket": ("Börse", "株式市況"),
"Sport": ("Sport", "スポーツ"), "Lottery": ("Lotto", "宝くじ"), "Horoscope": ("Horoskop", "星占い"), "Daily Diversion": ("Tagestipp", "今日の話題"),
"Health": ("Gesundheit", "健康"), "Event": ("Veranstaltung", "イベント"), "Scene": ("Szene", "シーン"), "Cinema": ("Kino", "映画"),
"Tv": ("Fernsehen", "テレビ"), "Date & Time": ("Datum und Uhrzeit", "日付と時刻"), "Weather": ("Wetter", "天気"), "Traffic": ("Verkehr", "交通情報"),
"Alarm": ("Alarm", "警報"), "Advertisement": ("Werbung", "広告"), "Url": ("Adresse", "URL"), "Other": ("Sonstiges", "その他"),
"Stationname Short": ("Sendername kurz", "局名 (短縮)"), "Stationname": ("Sendername", "局名"), "Now": ("Jetzt", "現在"), "Next": ("Danach", "次"),
"Part": ("Teil", "パート"), "Host": ("Moderation", "司会"), "Editorial Staff": ("Redaktion", "編集部"), "Frequency": ("Frequenz", "周波数"),
"Homepage": ("Homepage", "ホームページ"), "Subchannel": ("Unterkanal", "サブチャンネル"), "Phone Hotline": ("Telefon Hotline", "電話 (ホットライン)"),
"Phone Studio": ("Telefon Studio", "電話 (スタジオ)"), "Phone Other": ("Telefon sonstige", "電話 (その他)"), "SMS Studio": ("SMS Studio", "SMS (スタジオ)"),
"SMS Other": ("SMS sonstige", "SMS (その他)"), "eMail Hotline": ("E-Mail Hotline", "メール (ホットライン)"), "eMail Studio": ("E-Mail Studio", "メール (スタジオ)"),
"eMail Other": ("E-Mail sonstige", "メール (その他)"), "MMS Other": ("MMS sonstige", "MMS (その他)"), "Chat": ("Chat", "チャット"),
"Chat Center": ("Chat-Zentrale", "チャットセンター"), "Vote Question": ("Abstimmung: Frage", "投票の質問"), "Vote Centre": ("Abstimmung: Zentrale", "投票センター"),
"Place": ("Ort", "場所"), "Appointment": ("Termin", "日時"), "Identifier": ("Kennung", "識別子"), "Purchase": ("Kauf", "購入"),
"DataNumberOrLink": ("Nummer oder Verweis", "番号またはリンク"),
"Item": ("Titel", "曲"), "Info": ("Info", "情報"), "Programme": ("Sendung", "番組"), "Interactivity": ("Mitmachen", "参加"), "Descriptor": ("Merkmale", "記述子"),
},
"ZTV::HttpServer": {
"Fatal Error: Could not open/listen on local http port %1": ("Schwerer Fehler: Der lokale HTTP-Port %1 konnte nicht geöffnet werden", "致命的なエラー: ローカル HTTP ポート %1 を開けませんでした"),
"Fatal Error: Could not open/listen on random local http port in the range of 30000 - 60000": ("Schwerer Fehler: Kein zufälliger lokaler HTTP-Port im Bereich 30000 - 60000 konnte geöffnet werden", "致命的なエラー: 30000 - 60000 の範囲でローカル HTTP ポートを開けませんでした"),
},
"ZTV::Receiver": {
**interface_texts(OUT_OF_MEMORY),
"Stop Scan": ("Suche beenden", "スキャンを停止"),
"Fatal Error: Could not create Window Dialog!": ("Schwerer Fehler: Das Dialogfenster konnte nicht erstellt werden!", "致命的なエラー: ダイアログを作成できませんでした!"),
"Scanning through ensembles": ("Ensembles werden durchsucht", "アンサンブルをスキャン中"),
"Number of services found: ": ("Gefundene Sender: ", "見つかったサービス数: "),
"Current ensemble: ": ("Aktuelles Ensemble: ", "現在のアンサンブル: "),
"Missing": ("Fehlt", "見つかりません"),
"The %1 could not be found or is temporarily unavailable.": ("Der %1 wurde nicht gefunden oder ist vorübergehend nicht verfügbar.", "%1 が見つからないか、一時的に利用できません。"),
"Please (re-)insert the %1...": ("Bitte stecken Sie den %1 (erneut) ein ...", "%1 を (もう一度) 差し込んでください..."),
"The application needs to scan for all available DAB services.": ("Das Programm muss nach allen verfügbaren DAB-Sendern suchen.", "利用できるすべての DAB サービスをスキャンする必要があります。"),
"This procedure could take a couple minutes": ("Das kann einige Minuten dauern", "数分かかることがあります"),
"Do you want to continue?": ("Möchten Sie fortfahren?", "続行しますか?"),
"Scan needed": ("Suche nötig", "スキャンが必要です"),
"Yes": ("Ja", "はい"),
"No": ("Nein", "いいえ"),
"Scan additional frequencies (L-Band)": ("Zusätzliche Frequenzen durchsuchen (L-Band)", "追加の周波数を検索する (Lバンド)"),
"Scan aborted.": ("Suche abgebrochen.", "スキャンを中止しました。"),
"Application is going to shutdown.": ("Das Programm wird beendet.", "アプリケーションを終了します。"),
"Scan aborted": ("Suche abgebrochen", "スキャン中止"),
"The scan was aborted but some services were found.": ("Die Suche wurde abgebrochen, einige Sender wurden aber gefunden.", "スキャンは中止されましたが、いくつかのサービスが見つかりました。"),
"You can now select a service from the list or initiate a rescan via the right-click context menu.": ("Sie können jetzt einen Sender aus der Liste wählen oder über das Kontextmenü (rechte Maustaste) neu suchen.", "一覧からサービスを選ぶか、右クリックメニューから再スキャンできます。"),
"The scan was aborted before any services could be found.": ("Die Suche wurde abgebrochen, bevor Sender gefunden wurden.", "サービスが見つかる前にスキャンが中止されました。"),
"Do you want to restart the scan?": ("Möchten Sie die Suche neu beginnen?", "スキャンをやり直しますか?"),
"(Selecting No will quit the application)": ("(Mit Nein wird das Programm beendet)", "(「いいえ」を選ぶとアプリケーションを終了します)"),
"Device Error": ("Gerätefehler", "デバイスのエラー"),
"Could not open a connection to the %1.": ("Keine Verbindung zum %1 möglich.", "%1 に接続できませんでした。"),
"Please reinsert your %1 to continue scanning!": ("Bitte stecken Sie Ihren %1 erneut ein, um die Suche fortzusetzen!", "スキャンを続けるには %1 をもう一度差し込んでください!"),
"Scan finished": ("Suche beendet", "スキャン完了"),
"The scan was finished but no services could be found.": ("Die Suche ist beendet, es wurden aber keine Sender gefunden.", "スキャンは完了しましたが、サービスは見つかりませんでした。"),
"Fatal Error: Could not find RTK*.dll modules!": ("Schwerer Fehler: Die RTK*.dll-Module wurden nicht gefunden!", "致命的なエラー: RTK*.dll モジュールが見つかりません!"),
"Fatal Error: Could not setup RTK modules!": ("Schwerer Fehler: Die RTK-Module ließen sich nicht einrichten!", "致命的なエラー: RTK モジュールを設定できませんでした!"),
"Fatal Error: Could not start up the %1!": ("Schwerer Fehler: Der %1 ließ sich nicht starten!", "致命的なエラー: %1 を起動できませんでした!"),
"Fatal Error: Could not stop the %1!": ("Schwerer Fehler: Der %1 ließ sich nicht anhalten!", "致命的なエラー: %1 を停止できませんでした!"),
"Fatal Error: Could not close connection to the %1!": ("Schwerer Fehler: Die Verbindung zum %1 ließ sich nicht schließen!", "致命的なエラー: %1 との接続を閉じられませんでした!"),
"Fatal Error: Could not setup the %1!": ("Schwerer Fehler: Der %1 ließ sich nicht einrichten!", "致命的なエラー: %1 を設定できませんでした!"),
},
"ZTV::Scheduler": {
"<b>Not possible</b><br/>This recording is in the past!": ("<b>Nicht möglich</b><br/>Diese Aufnahme liegt in der Vergangenheit!", "<b>できません</b><br/>この録音は過去の時刻です!"),
"<b>Already scheduled</b><br/>This recording has already been scheduled!": ("<b>Bereits geplant</b><br/>Diese Aufnahme ist schon geplant!", "<b>予約済み</b><br/>この録音はすでに予約されています!"),
"<b>Schedule collision</b><br/>Planned recording is colliding with following entries: <ul>%1</ul>": ("<b>Überschneidung</b><br/>Die geplante Aufnahme überschneidet sich mit diesen Einträgen: <ul>%1</ul>", "<b>予約の重複</b><br/>予約した録音が次の項目と重なっています: <ul>%1</ul>"),
"<b>Scheduled new recording</b><br/>%1 - %2:<br/>%3 %4": ("<b>Neue Aufnahme geplant</b><br/>%1 - %2:<br/>%3 %4", "<b>新しい録音を予約しました</b><br/>%1 - %2:<br/>%3 %4"),
"<b>Removed scheduled recording</b><br/>%1 - %2:<br/>%3 %4": ("<b>Geplante Aufnahme entfernt</b><br/>%1 - %2:<br/>%3 %4", "<b>録音予約を削除しました</b><br/>%1 - %2:<br/>%3 %4"),
"<b>Removed old entries</b><br/>Old entries were removed from scheduled recordings since they were in the past: <ul>%1</ul>": ("<b>Alte Einträge entfernt</b><br/>Diese geplanten Aufnahmen lagen in der Vergangenheit und wurden entfernt: <ul>%1</ul>", "<b>古い項目を削除しました</b><br/>過去の時刻になった録音予約を削除しました: <ul>%1</ul>"),
},
"ZTV::ServiceAudio": {
"Currently Playing:\n%1 - %2": ("Es läuft:\n%1 - %2", "再生中:\n%1 - %2"),
"Fatal Error: Could not open file for raw output!": ("Schwerer Fehler: Die Datei für die Rohdatenausgabe konnte nicht geöffnet werden!", "致命的なエラー: 生データ出力用のファイルを開けませんでした!"),
},
"ZTV::ServiceJournaline": {
**interface_texts(OUT_OF_MEMORY),
"Fatal Error: Could not initialise RUZRenderer": ("Schwerer Fehler: RUZRenderer ließ sich nicht starten", "致命的なエラー: RUZRenderer を初期化できませんでした"),
},
"ZTV::WebView": {
"No Service Selected": ("Kein Sender gewählt", "サービスが選択されていません"),
"<b>Fullscreen mode</b><br/>Hit %1 to switch to Window mode": ("<b>Vollbild</b><br/>Mit %1 zurück zur Fensteransicht", "<b>全画面表示</b><br/>%1 でウィンドウ表示に切り替えます"),
"<b>Window mode</b><br/>Hit %1 to switch to Fullscreen mode": ("<b>Fensteransicht</b><br/>Mit %1 zum Vollbild", "<b>ウィンドウ表示</b><br/>%1 で全画面表示に切り替えます"),
"<b>Recording in progress!</b><br/>Closing the application will stop the recording.<br/>Really quit the application?": ("<b>Eine Aufnahme läuft!</b><br/>Beim Beenden des Programms endet die Aufnahme.<br/>Programm wirklich beenden?", "<b>録音中です!</b><br/>アプリケーションを閉じると録音が停止します。<br/>本当に終了しますか?"),
"<b>There are still scheduled recordings!</b><br/>Scheduled recordings can only be started when application is running.<br/>Really quit the application?": ("<b>Es sind noch Aufnahmen geplant!</b><br/>Geplante Aufnahmen beginnen nur, solange das Programm läuft.<br/>Programm wirklich beenden?", "<b>まだ録音予約があります!</b><br/>予約した録音はアプリケーションの実行中にのみ開始されます。<br/>本当に終了しますか?"),
"The application got minimized to the tray. To show it again, simply click on the tray icon!": ("Das Programm wurde in den Infobereich minimiert. Ein Klick auf das Symbol zeigt es wieder an!", "アプリケーションをトレイに最小化しました。もう一度表示するには、トレイのアイコンをクリックしてください!"),
**interface_texts("Service Selection", "Service Order", "Service name", "Ensemble name", "Programme type",
                  "Language", "Country", "Favourites Only", "You currently have no favourites",
                  "Recording Scheduler", "Open Recording Directory", "English", "German", "Settings"),
"Unmute": ("Ton ein", "ミュート解除"),
"Mute": ("Ton aus", "ミュート"),
**interface_texts("Feedback", "Copyright", "Quit Application"),
},
}
