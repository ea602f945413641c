# Names of the DAB tables (programme types, common languages and countries) in German and Japanese, for
# the context "DAB" in which the services translate them.
T = {
"News": ("Nachrichten", "ニュース"), "Current Affairs": ("Aktuelles", "時事"), "Information": ("Information", "情報"),
"Sport": ("Sport", "スポーツ"), "Education": ("Bildung", "教育"), "Drama": ("Hörspiel", "ドラマ"), "Culture": ("Kultur", "文化"),
"Science": ("Wissenschaft", "科学"), "Varied": ("Unterhaltung", "バラエティ"), "Pop Music": ("Popmusik", "ポップ"),
"Rock Music": ("Rockmusik", "ロック"), "Easy Listening Music": ("Leichte Musik", "イージーリスニング"),
"Light Classical": ("Leichte Klassik", "ライトクラシック"), "Serious Classical": ("Klassik", "クラシック"),
"Other Music": ("Andere Musik", "その他の音楽"), "Weather/meteorology": ("Wetter", "天気"), "Finance/Business": ("Wirtschaft", "経済"),
"Social Affairs": ("Soziales", "社会"), "Religion": ("Religion", "宗教"), "Phone In": ("Hörertelefon", "電話参加"),
"Travel": ("Reise", "旅行"), "Leisure": ("Freizeit", "レジャー"), "Jazz Music": ("Jazz", "ジャズ"), "Country Music": ("Countrymusik", "カントリー"),
"National Music": ("Landesmusik", "国内音楽"), "Oldies Music": ("Oldies", "オールディーズ"), "Folk Music": ("Volksmusik", "フォーク"),
"Documentary": ("Dokumentation", "ドキュメンタリー"),
"German": ("Deutsch", "ドイツ語"), "English": ("Englisch", "英語"), "French": ("Französisch", "フランス語"), "Japanese": ("Japanisch", "日本語"),
"Germany": ("Deutschland", "ドイツ"), "United Kingdom": ("Vereinigtes Königreich", "イギリス"), "Austria": ("Österreich", "オーストリア"),
"Switzerland": ("Schweiz", "スイス"), "France": ("Frankreich", "フランス"), "Italy": ("Italien", "イタリア"), "Netherlands": ("Niederlande", "オランダ"),
"Belgium": ("Belgien", "ベルギー"), "Denmark": ("Dänemark", "デンマーク"), "Norway": ("Norwegen", "ノルウェー"), "Japan": ("Japan", "日本"),
}
