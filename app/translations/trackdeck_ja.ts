<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>TContextMenus</name>
    <message>
        <source>&amp;Add to the chosen playlist</source>
        <translation>選択中のプレイリストに追加(&amp;A)</translation>
    </message>
    <message>
        <source>The selected tracks at the end of the playlist chosen in the list</source>
        <translation>選択したトラックを、リストで選んだプレイリストの末尾に追加します</translation>
    </message>
    <message>
        <source>Add to p&amp;laylist</source>
        <translation>プレイリストに追加(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>再生(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>書き出し(&amp;E)...</translation>
    </message>
    <message>
        <source>Select d&amp;uplicates</source>
        <translation>重複を選択(&amp;U)</translation>
    </message>
    <message>
        <source>P&amp;roperties</source>
        <translation>プロパティ(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>表示(&amp;S)</translation>
    </message>
    <message>
        <source>Re&amp;name...</source>
        <translation>名前の変更(&amp;N)...</translation>
    </message>
    <message>
        <source>&amp;UP</source>
        <translation>上へ(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;DOWN</source>
        <translation>下へ(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Remove from the playlist</source>
        <translation>プレイリストから外す(&amp;R)</translation>
    </message>
    <message>
        <source>No playlists yet</source>
        <translation>プレイリストはまだありません</translation>
    </message>
    <message>
        <source>Choose a playlist first, in the playlist list or by Edit &gt; Add to playlist.</source>
        <translation>先にプレイリストを選んでください（プレイリストの一覧か、編集 &gt; プレイリストに追加 で）。</translation>
    </message>
    <message>
        <source>Rename the playlist</source>
        <translation>プレイリストの名前の変更</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>新しい名前:</translation>
    </message>
</context>
<context>
    <name>TControlHook</name>
    <message>
        <source>The window to hook cannot be found.</source>
        <translation>フック先を特定できません。</translation>
    </message>
</context>
<context>
    <name>TFontPicker</name>
    <message>
        <source>&amp;Bold</source>
        <translation>太字(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>斜体(&amp;I)</translation>
    </message>
    <message>
        <source>Select Font</source>
        <translation>フォントの選択</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>フォント(&amp;F):</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>サイズ(&amp;S):</translation>
    </message>
    <message>
        <source>Label as the player shows it:</source>
        <translation>プレーヤーでのラベルの見え方:</translation>
    </message>
</context>
<context>
    <name>TListView</name>
    <message>
        <source>Levelled by %1 when written</source>
        <translation>書き込み時に %1 音量を調整</translation>
    </message>
    <message>
        <source>~%1 (to be converted)</source>
        <translation>約 %1（変換予定）</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>an unknown error</source>
        <translation>不明なエラー</translation>
    </message>
    <message>
        <source>No drive found</source>
        <translation>ドライブが見つかりません</translation>
    </message>
    <message>
        <source>&amp;Drive</source>
        <translation>ドライブ(&amp;D)</translation>
    </message>
    <message>
        <source>ALL</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>PlayList</source>
        <translation>プレイリスト</translation>
    </message>
    <message>
        <source>Label format: %1 artist, %2 album, %3 track, %7 track (two digits), %4 title, %G genre, %Y year</source>
        <translation>ラベルの書式: %1 アーティスト、%2 アルバム、%3 トラック番号、%7 トラック番号（2 桁）、%4 タイトル、%G ジャンル、%Y 年</translation>
    </message>
    <message>
        <source>&amp;Write</source>
        <translation>書き込み(&amp;W)</translation>
    </message>
    <message>
        <source>Filter: title, artist, album or file name</source>
        <translation>絞り込み: タイトル、アーティスト、アルバム、ファイル名</translation>
    </message>
    <message>
        <source>FileName</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>アーティスト</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>アルバム</translation>
    </message>
    <message>
        <source>FileLength</source>
        <translation>ファイルサイズ</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>&amp;UP</source>
        <translation>上へ(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;DOWN</source>
        <translation>下へ(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Kill</source>
        <translation>削除(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>新規(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>置換(&amp;R)</translation>
    </message>
    <message>
        <source>Wr&amp;ite</source>
        <translation>書き込み(&amp;I)</translation>
    </message>
    <message>
        <source>Play&amp;ListName</source>
        <translation>プレイリスト名(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Add files...</source>
        <translation>ファイルを追加(&amp;A)...</translation>
    </message>
    <message>
        <source>Add &amp;folder...</source>
        <translation>フォルダーを追加(&amp;F)...</translation>
    </message>
    <message>
        <source>&amp;Export tracks...</source>
        <translation>トラックの書き出し(&amp;E)...</translation>
    </message>
    <message>
        <source>&amp;Sync...</source>
        <translation>同期(&amp;S)...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>終了(&amp;Q)</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>ツール</translation>
    </message>
    <message>
        <source>&amp;Mode</source>
        <translation>モード(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;CurrentDrive</source>
        <translation>カレントドライブ(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;DirectWrite</source>
        <translation>直接書き込み(&amp;D)</translation>
    </message>
    <message>
        <source>Select&amp;Font</source>
        <translation>フォントの選択(&amp;F)</translation>
    </message>
    <message>
        <source>Copy du&amp;plicates</source>
        <translation>重複もコピー(&amp;P)</translation>
    </message>
    <message>
        <source>Add a recording the list already holds (the same audio) once more</source>
        <translation>リストにすでにある録音（同じ音声）をもう一度追加します</translation>
    </message>
    <message>
        <source>Level &amp;loudness</source>
        <translation>音量をそろえる(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Off</source>
        <translation>しない(&amp;O)</translation>
    </message>
    <message>
        <source>Each &amp;track to -18 LUFS</source>
        <translation>トラックごとに -18 LUFS(&amp;T)</translation>
    </message>
    <message>
        <source>Each &amp;album to -18 LUFS</source>
        <translation>アルバムごとに -18 LUFS(&amp;A)</translation>
    </message>
    <message>
        <source>As tracks are written; MP3 files are levelled without re-encoding, in 1.5 dB steps</source>
        <translation>トラックの書き込み時に行います。MP3 ファイルは再エンコードせずに 1.5 dB 刻みで調整します</translation>
    </message>
    <message>
        <source>&amp;UnicodeTags</source>
        <translation>Unicode タグ(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;TagCodePage</source>
        <translation>タグのコードページ(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>再生(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Reflesh</source>
        <translation>再読み込み(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Check drive</source>
        <translation>ドライブの検査(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Eject</source>
        <translation>取り外し(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Sort by</source>
        <translation>並べ替え(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Artist</source>
        <translation>アーティスト(&amp;A)</translation>
    </message>
    <message>
        <source>Al&amp;bum, then track</source>
        <translation>アルバム、次にトラック番号(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Title</source>
        <translation>タイトル(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;File name</source>
        <translation>ファイル名(&amp;F)</translation>
    </message>
    <message>
        <source>%1, reversed</source>
        <translation>%1（逆順）</translation>
    </message>
    <message>
        <source>Select d&amp;uplicates</source>
        <translation>重複を選択(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>表示(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;ListSelect</source>
        <translation>リスト選択(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>Open the &amp;log</source>
        <translation>ログを開く(&amp;L)</translation>
    </message>
    <message>
        <source>What was written to drives, and what failed and why</source>
        <translation>ドライブに書き込んだ内容と、失敗したものとその理由</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <translation>%1 に書き込めません</translation>
    </message>
    <message>
        <source>The window closes once the work in progress ends or is cancelled.</source>
        <translation>実行中の作業が終わるか取り消されると、ウィンドウを閉じます。</translation>
    </message>
    <message>
        <source>The loudness setting could not be kept: %1 cannot be written.</source>
        <translation>音量の設定を保存できませんでした: %1 に書き込めません。</translation>
    </message>
    <message>
        <source>size unknown</source>
        <translation>容量不明</translation>
    </message>
    <message>
        <source>%1 stopped on an internal error: %2. The lists are kept as they were; read the drive again (F5) to see what it holds now.</source>
        <translation>%1 は内部エラーで止まりました: %2。リストは元のままです。ドライブの現在の内容は、もう一度読み込んで (F5) 確かめてください。</translation>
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
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Some changes are not written to %1: yet.</source>
        <translation>%1: にまだ書き込んでいない変更があります。</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>書き込む</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>破棄</translation>
    </message>
    <message>
        <source>The player %1 was removed: nothing is written to it until it is back and read again (F5).</source>
        <translation>プレーヤー %1 が取り外されました。接続し直して読み込む (F5) まで、何も書き込みません。</translation>
    </message>
    <message>
        <source>the drive does not tell its size</source>
        <translation>ドライブは容量を知らせません</translation>
    </message>
    <message>
        <source>%1 free of %2</source>
        <translation>空き %1 / %2</translation>
    </message>
    <message>
        <source>No drive read: choose the player&apos;s drive in the drive box.</source>
        <translation>ドライブを読み込んでいません。ドライブ欄でプレーヤーのドライブを選んでください。</translation>
    </message>
    <message>
        <source>Details are in the log: %1</source>
        <translation>詳細はログにあります: %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>1 track</source>
        <translation>1 トラック</translation>
    </message>
    <message numerus="yes">
        <source>%n tracks</source>
        <translation>
            <numerusform>%n トラック</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 of 1 track shown</source>
        <translation>1 トラック中 %1 を表示</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n tracks shown</source>
        <translation>
            <numerusform>%n トラック中 %1 を表示</numerusform>
        </translation>
    </message>
    <message>
        <source>the 1 selected track</source>
        <translation>選択した 1 トラック</translation>
    </message>
    <message numerus="yes">
        <source>the %n selected tracks</source>
        <translation>
            <numerusform>選択した %n トラック</numerusform>
        </translation>
    </message>
    <message>
        <source>the 1 track</source>
        <translation>1 トラック</translation>
    </message>
    <message numerus="yes">
        <source>all %n tracks</source>
        <translation>
            <numerusform>全 %n トラック</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Load</source>
        <translation>読み込む(&amp;L)</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>プレーヤー</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>プレーヤー %1</translation>
    </message>
    <message>
        <source>%1 (%2:) plugged in</source>
        <translation>%1 (%2:) が接続されました</translation>
    </message>
    <message>
        <source>Some changes are not written to %1: yet. Eject the drive and drop them?</source>
        <translation>%1: にまだ書き込んでいない変更があります。ドライブを取り外して変更を破棄しますか？</translation>
    </message>
    <message>
        <source>Ejecting the drive</source>
        <translation>ドライブを取り外しています</translation>
    </message>
    <message>
        <source>Export %1 to</source>
        <translation>%1 の書き出し先</translation>
    </message>
    <message>
        <source>Exporting %1</source>
        <translation>%1 を書き出しています</translation>
    </message>
    <message>
        <source>Track %1 of %2</source>
        <translation>トラック %1 / %2</translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation>マニュアル(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;About Trackdeck</source>
        <translation>Trackdeck について(&amp;A)</translation>
    </message>
    <message>
        <source>The guide is not installed; &quot;man trackdeck&quot; shows the manual.</source>
        <translation>ガイドがインストールされていません。&quot;man trackdeck&quot; でマニュアルを表示できます。</translation>
    </message>
    <message>
        <source>No program on this desktop opens %1.</source>
        <translation>このデスクトップには %1 を開くプログラムがありません。</translation>
    </message>
    <message>
        <source>About Trackdeck</source>
        <translation>Trackdeck について</translation>
    </message>
    <message>
        <source>Music and playlists for the player&apos;s USB drive.

Licence: GNU General Public License, version 3 or later. It comes with no warranty.

Built with Qt %1, FFmpeg, LAME, TagLib, libebur128 and SQLite.</source>
        <translation>プレーヤーの USB ドライブの音楽とプレイリストを管理します。

ライセンス: GNU General Public License バージョン 3 以降。無保証です。

Qt %1、FFmpeg、LAME、TagLib、libebur128、SQLite を使用しています。</translation>
    </message>
    <message>
        <source>Playlists (.m3u, .m3u8, .pls) dropped here become playlists of the player; tracks go on the track list.</source>
        <translation>ここにドロップしたプレイリスト (.m3u, .m3u8, .pls) はプレーヤーのプレイリストになります。トラックはトラック一覧に入ります。</translation>
    </message>
    <message>
        <source>No drive is read: choose the player&apos;s drive first.</source>
        <translation>ドライブを読み込んでいません。先にプレーヤーのドライブを選んでください。</translation>
    </message>
    <message>
        <source>Importing %1</source>
        <translation>%1 を取り込んでいます</translation>
    </message>
    <message>
        <source>Playlist %1 &quot;%2&quot;: 1 track, %3 written, %4 already on the player.</source>
        <translation>プレイリスト %1「%2」: 1 トラック、書き込み %3、プレーヤーに既存 %4。</translation>
    </message>
    <message numerus="yes">
        <source>Playlist %1 &quot;%2&quot;: %n tracks, %3 written, %4 already on the player.</source>
        <translation>
            <numerusform>プレイリスト %1「%2」: %n トラック、書き込み %3、プレーヤーに既存 %4。</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Undo (unwritten changes only)</source>
        <translation>元に戻す(&amp;U)（書き込み前の変更のみ）</translation>
    </message>
    <message>
        <source>&amp;Redo (unwritten changes only)</source>
        <translation>やり直す(&amp;R)（書き込み前の変更のみ）</translation>
    </message>
    <message>
        <source>The playlists were not changed on the drive: %1.</source>
        <translation>ドライブのプレイリストは変更されませんでした: %1。</translation>
    </message>
    <message>
        <source>The name cannot be stored as typed: %1. Store it as &quot;%2&quot;?</source>
        <translation>入力どおりの名前では保存できません: %1。「%2」として保存しますか？</translation>
    </message>
    <message>
        <source>Delete the playlist &quot;%1&quot; from the player?</source>
        <translation>プレイリスト「%1」をプレーヤーから削除しますか？</translation>
    </message>
    <message>
        <source>Select a playlist first: tracks dropped here go into the shown playlist.</source>
        <translation>先にプレイリストを選んでください。ここにドロップしたトラックは表示中のプレイリストに入ります。</translation>
    </message>
    <message>
        <source>create</source>
        <translation>作成</translation>
    </message>
    <message>
        <source>update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>remove</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>keep</source>
        <translation>保持</translation>
    </message>
    <message numerus="yes">
        <source>, %n entries</source>
        <translation>
            <numerusform>、%n 項目</numerusform>
        </translation>
    </message>
    <message>
        <source>, from %1</source>
        <translation>、元: %1</translation>
    </message>
    <message>
        <source> (converted)</source>
        <translation>（変換）</translation>
    </message>
    <message>
        <source>%1 by %2</source>
        <translation>%1 を %2 で</translation>
    </message>
    <message>
        <source>To add</source>
        <translation>追加するもの</translation>
    </message>
    <message>
        <source>To replace</source>
        <translation>置き換えるもの</translation>
    </message>
    <message>
        <source>To remove</source>
        <translation>削除するもの</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>プレイリスト</translation>
    </message>
    <message>
        <source>Left out, the player being full</source>
        <translation>プレーヤーが一杯のため見送るもの</translation>
    </message>
    <message>
        <source>Kept, not managed by sync</source>
        <translation>同期の管理外のため残すもの</translation>
    </message>
    <message>
        <source>List entries not found on this computer</source>
        <translation>このコンピューターに見つからないリストの項目</translation>
    </message>
    <message>
        <source>It does not fit: the player lacks %1. &quot;Add what fits when not all does&quot; adds what fits.</source>
        <translation>入りきりません: プレーヤーの容量が %1 不足しています。「すべて入らないときは入る分を追加」で入る分を追加できます。</translation>
    </message>
    <message>
        <source>The drive does not tell its free space.</source>
        <translation>ドライブは空き容量を知らせません。</translation>
    </message>
    <message>
        <source>%1 free after: it fits.</source>
        <translation>実行後の空きは %1。入ります。</translation>
    </message>
    <message>
        <source>The sync cannot run: %1.</source>
        <translation>同期できません: %1。</translation>
    </message>
    <message numerus="yes">
        <source>Nothing changes: the player holds what the sources hold (%n tracks).</source>
        <translation>
            <numerusform>変更はありません。プレーヤーは同期元と同じ内容を持っています（%n トラック）。</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 to add, %2 to replace, %3 to remove; playlists: %4 to create, %5 to update, %6 to remove. %7 to write, %8 to free. </source>
        <translation>追加 %1、置換 %2、削除 %3。プレイリスト: 作成 %4、更新 %5、削除 %6。書き込み %7、解放 %8。</translation>
    </message>
    <message numerus="yes">
        <source> %n left out: the player is full.</source>
        <translation>
            <numerusform>%n 件はプレーヤーが一杯のため見送ります。</numerusform>
        </translation>
    </message>
    <message>
        <source>Sync: %1 written, %2 replaced, %3 removed.</source>
        <translation>同期: 書き込み %1、置換 %2、削除 %3。</translation>
    </message>
    <message>
        <source>Nothing to change: the player holds what the sources hold.</source>
        <translation>変更はありません。プレーヤーは同期元と同じ内容を持っています。</translation>
    </message>
    <message>
        <source> Cancelled: what was written stays on the player, and the next sync goes on from it.</source>
        <translation>取り消しました。書き込んだ分はプレーヤーに残り、次の同期はそこから続けます。</translation>
    </message>
    <message>
        <source>Warning: these files were converted with faults and written all the same:</source>
        <translation>警告: 次のファイルは変換時に不具合がありましたが、そのまま書き込みました:</translation>
    </message>
    <message>
        <source>The write stopped: %1.</source>
        <translation>書き込みが止まりました: %1。</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n tracks were not written: %2</source>
        <translation>
            <numerusform>%n トラック中 %1 トラックを書き込めませんでした: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>see the details for each file</source>
        <translation>ファイルごとの詳細を見てください</translation>
    </message>
    <message>
        <source>The drive holds 999 tracks, the most the player can number.</source>
        <translation>ドライブには、プレーヤーが番号を付けられる上限の 999 トラックがあります。</translation>
    </message>
    <message>
        <source>Delete this track from the player?</source>
        <translation>このトラックをプレーヤーから削除しますか？</translation>
    </message>
    <message numerus="yes">
        <source>Delete these %n tracks from the player?</source>
        <translation>
            <numerusform>これらの %n トラックをプレーヤーから削除しますか？</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>ほか %n 件</numerusform>
        </translation>
    </message>
    <message>
        <source>, repaired</source>
        <translation>、修復済み</translation>
    </message>
    <message>
        <source>Reading the drive</source>
        <translation>ドライブを読み込んでいます</translation>
    </message>
    <message>
        <source>Converting %1 of %2: %3 — %4%</source>
        <translation>変換中 %1 / %2: %3 — %4%</translation>
    </message>
    <message>
        <source>Track %1 of %2: %3 of %4 MB on the drive</source>
        <translation>トラック %1 / %2: ドライブへ %3 / %4 MB</translation>
    </message>
    <message>
        <source>Writing tracks</source>
        <translation>トラックを書き込んでいます</translation>
    </message>
    <message>
        <source>%1 holds no player layout (no H2.PL and no MUSIC folder). Make it a player&apos;s drive?</source>
        <translation>%1 にはプレーヤーの構成がありません（H2.PL も MUSIC フォルダーもありません）。プレーヤーのドライブにしますか？</translation>
    </message>
    <message>
        <source>Reading the files</source>
        <translation>ファイルを読み込んでいます</translation>
    </message>
    <message>
        <source>No MP3 files in %1.</source>
        <translation>%1 に MP3 ファイルがありません。</translation>
    </message>
    <message>
        <source>Nothing has been logged yet: the log (%1) begins with the first change to a drive.</source>
        <translation>まだ何も記録されていません。ログ (%1) はドライブへの最初の変更から始まります。</translation>
    </message>
    <message>
        <source>Checking the drive</source>
        <translation>ドライブを検査しています</translation>
    </message>
    <message>
        <source>The drive could not be checked: %1</source>
        <translation>ドライブを検査できませんでした: %1</translation>
    </message>
    <message>
        <source>The drive is consistent.</source>
        <translation>ドライブに問題はありません。</translation>
    </message>
    <message>
        <source>Write or drop the changes not yet written, then check again to repair the drive.</source>
        <translation>まだ書き込んでいない変更を書き込むか破棄してから、もう一度検査するとドライブを修復できます。</translation>
    </message>
    <message>
        <source>The check found 1 problem:
%1</source>
        <translation>検査で 1 件の問題が見つかりました:
%1</translation>
    </message>
    <message numerus="yes">
        <source>The check found %n problems:
%1</source>
        <translation>
            <numerusform>検査で %n 件の問題が見つかりました:
%1</numerusform>
        </translation>
    </message>
    <message>
        <source>Repair the drive now?</source>
        <translation>今すぐドライブを修復しますか？</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>修復</translation>
    </message>
    <message>
        <source>Repairing the drive</source>
        <translation>ドライブを修復しています</translation>
    </message>
    <message>
        <source>Audio files and lists (%1);;All files (*)</source>
        <translation>音声ファイルとリスト (%1);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>ファイルを追加</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>フォルダーを追加</translation>
    </message>
    <message>
        <source>No duplicates in the track list.</source>
        <translation>トラック一覧に重複はありません。</translation>
    </message>
    <message>
        <source>%1 rows repeat another one.</source>
        <translation>%1 行が他の行と重複しています。</translation>
    </message>
    <message>
        <source>The player on %1: (%2) follows these folders and lists of this computer.</source>
        <translation>%1: のプレーヤー (%2) は、このコンピューターの次のフォルダーとリストに合わせます。</translation>
    </message>
    <message>
        <source>Sync a folder</source>
        <translation>同期するフォルダー</translation>
    </message>
    <message>
        <source>Sync lists</source>
        <translation>同期するリスト</translation>
    </message>
    <message>
        <source>Playlists (*.m3u *.m3u8 *.pls);;All files (*)</source>
        <translation>プレイリスト (*.m3u *.m3u8 *.pls);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Only lists (.m3u, .m3u8, .pls) are synced as lists; a folder is added with Add folder.</source>
        <translation>リストとして同期できるのはリスト (.m3u, .m3u8, .pls) だけです。フォルダーは「フォルダーを追加」で追加してください。</translation>
    </message>
    <message>
        <source>Planning the sync</source>
        <translation>同期を計画しています</translation>
    </message>
    <message>
        <source>Remove from the player the tracks and playlists sync put there that the sources no longer hold?</source>
        <translation>同期で入れたトラックとプレイリストのうち、同期元にもうないものをプレーヤーから削除しますか？</translation>
    </message>
    <message>
        <source>Syncing</source>
        <translation>同期しています</translation>
    </message>
    <message>
        <source>What the sync set out to do:

</source>
        <translation>同期で行おうとしたこと:

</translation>
    </message>
    <message>
        <source>1 playlist</source>
        <translation>プレイリスト 1 個</translation>
    </message>
    <message numerus="yes">
        <source>%n playlists</source>
        <translation>
            <numerusform>プレイリスト %n 個</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Open folder as player...</source>
        <translation>フォルダーをプレーヤーとして開く(&amp;O)...</translation>
    </message>
    <message>
        <source>Read a player&apos;s mount, or any folder, as a player&apos;s drive</source>
        <translation>プレーヤーのマウント先や任意のフォルダーを、プレーヤーのドライブとして読み込みます</translation>
    </message>
    <message>
        <source>Reset &amp;practice player</source>
        <translation>練習用プレーヤーを作り直す(&amp;P)</translation>
    </message>
    <message>
        <source>&lt;p&gt;No player is read yet. To go on:&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;%1&quot;&gt;plug the player in&lt;/a&gt; and choose it in the drive box,&lt;br&gt;&lt;a href=&quot;%2&quot;&gt;open a folder as a player&lt;/a&gt;, or&lt;br&gt;&lt;a href=&quot;%3&quot;&gt;try the practice player&lt;/a&gt;: a dozen short tracks to try every command on.&lt;/p&gt;</source>
        <translation>&lt;p&gt;まだプレーヤーが読み込まれていません。次のいずれかで始めてください:&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;%1&quot;&gt;プレーヤーを接続&lt;/a&gt;してドライブ欄で選ぶ、&lt;br&gt;&lt;a href=&quot;%2&quot;&gt;フォルダーをプレーヤーとして開く&lt;/a&gt;、または&lt;br&gt;&lt;a href=&quot;%3&quot;&gt;練習用プレーヤーを試す&lt;/a&gt;(すべての操作を試せる短いトラックが12曲入っています)。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>No player: &lt;a href=&quot;%1&quot;&gt;plug one in&lt;/a&gt;, &lt;a href=&quot;%2&quot;&gt;open a folder as a player&lt;/a&gt; or &lt;a href=&quot;%3&quot;&gt;try the practice player&lt;/a&gt;.</source>
        <translation>プレーヤーがありません: &lt;a href=&quot;%1&quot;&gt;接続する&lt;/a&gt;、&lt;a href=&quot;%2&quot;&gt;フォルダーをプレーヤーとして開く&lt;/a&gt;、または&lt;a href=&quot;%3&quot;&gt;練習用プレーヤーを試す&lt;/a&gt;。</translation>
    </message>
    <message>
        <source>Making the practice player</source>
        <translation>練習用プレーヤーを作成中</translation>
    </message>
    <message>
        <source>Make the practice player afresh? Its tracks and playlists are replaced by new ones, and every change made to it is lost.</source>
        <translation>練習用プレーヤーを作り直しますか? トラックとプレイリストは新しいものに置き換わり、加えた変更はすべて失われます。</translation>
    </message>
    <message>
        <source>Open folder as player</source>
        <translation>フォルダーをプレーヤーとして開く</translation>
    </message>
</context>
<context>
    <name>TMessageBox</name>
    <message>
        <source>and 1 more line under Show details.</source>
        <translation>ほか 1 行は「詳細を表示」にあります。</translation>
    </message>
    <message>
        <source>Don&apos;t ask again</source>
        <translation>今後は確認しない</translation>
    </message>
</context>
<context>
    <name>TPropertiesDialog</name>
    <message>
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>アーティスト</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>アルバム</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>トラック番号</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>年</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>ジャンル</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>コメント</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>長さ</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>ビットレート</translation>
    </message>
    <message>
        <source>Sample rate</source>
        <translation>サンプリングレート</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>ファイルサイズ</translation>
    </message>
    <message>
        <source>Properties of %1</source>
        <translation>%1 のプロパティ</translation>
    </message>
    <message>
        <source>Stream</source>
        <translation>ストリーム</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>フレーム数</translation>
    </message>
    <message>
        <source>Encoder</source>
        <translation>エンコーダー</translation>
    </message>
    <message>
        <source>Levelled by</source>
        <translation>音量調整</translation>
    </message>
</context>
<context>
    <name>TSyncDialog</name>
    <message>
        <source>Sync</source>
        <translation>同期</translation>
    </message>
    <message>
        <source>Add &amp;folder...</source>
        <translation>フォルダーを追加(&amp;F)...</translation>
    </message>
    <message>
        <source>Add &amp;list...</source>
        <translation>リストを追加(&amp;L)...</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>削除(&amp;R)</translation>
    </message>
    <message>
        <source>Remove what the sources no longer hold (only tracks sync put there)</source>
        <translation>同期元にもうないものを削除する（同期で入れたトラックのみ）</translation>
    </message>
    <message>
        <source>Add what fits when not all does</source>
        <translation>すべて入らないときは入る分を追加</translation>
    </message>
    <message>
        <source>Show &amp;plan</source>
        <translation>計画を表示(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>適用(&amp;A)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
</TS>
