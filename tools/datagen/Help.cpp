// The help page opened by the launcher's help button.
#include "tools/datagen/DataGen.h"

namespace datagen {
namespace {

// The page is a raw string, so quotes, backslashes and line breaks go into the file as typed, and
// the text must not contain a closing parenthesis followed by a double quote, which would end it.
// The doctype follows the opening parenthesis directly, so no blank line comes before it. The page
// declares UTF-8, so this source has to stay in UTF-8 too. Keys, option names and file names are
// typed in by hand: a change to the defaults, the launcher or the function keys has to be repeated
// here.
const char* const kHelpPage = R"(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<title>二代目 Rimoka — ヘルプ</title>
<style>
body { font-family: sans-serif; max-width: 46em; margin: 2em auto; line-height: 1.6; color: #222; }
h1 { border-bottom: 2px solid #c33; }
table { border-collapse: collapse; }
td, th { border: 1px solid #aaa; padding: 0.2em 0.6em; text-align: left; }
kbd { border: 1px solid #888; border-radius: 3px; padding: 0 0.3em; background: #f4f4f4; }
</style>
</head>
<body>
<h1>二代目 Rimoka</h1>
<p>横スクロールの格闘アクションゲームです。ステージのマップを進み、敵を倒し、
食べ物で体力を回復し、レベルを上げて必殺技を覚え、最後にボスを倒してください。
プレイはすべてリプレイとして <code>save</code> フォルダに記録されます。</p>

<h2>ランチャー</h2>
<p>起動すると小さな設定画面が開きます。マウス、または <kbd>Tab</kbd>・矢印キーで項目を選び、
<kbd>Space</kbd>・<kbd>Enter</kbd> で切り替え・実行します。<kbd>Esc</kbd> で終了します。</p>
<table>
<tr><th>項目</th><th>内容</th></tr>
<tr><td>高解像度モード</td><td>画面を 2 倍 (640×480) で表示します。</td></tr>
<tr><td>半透明処理を行う</td><td>半透明・加算などの効果を描きます。</td></tr>
<tr><td>効果音を鳴らす</td><td>効果音を再生します。</td></tr>
<tr><td>BGMを鳴らす</td><td>音楽を再生します。</td></tr>
<tr><td>フルスクリーンモード</td><td>画面全体に表示します。</td></tr>
<tr><td>DirectInputを使う / システムメモリを使う</td><td>設定として保存されます (この版では表示・入力に影響しません)。</td></tr>
<tr><td>ゲームをはじめる</td><td>ゲームを開始します。同じウィンドウがゲーム画面になります。</td></tr>
<tr><td>キーコンフィグ</td><td>キーの割り当てを変更します。</td></tr>
<tr><td>ハイスコアのクリア</td><td>ハイスコア表を初期状態に戻します (確認があります)。</td></tr>
<tr><td>終わる</td><td>設定を保存して終了します。</td></tr>
</table>
<p>設定とキーの割り当ては実行ファイルと同じフォルダの <code>keycfg.ini</code> に保存されます。
難易度は <code>[GameOption]</code> の <code>GameLevel</code> (0〜4) で変えられます。</p>

<h2>キーコンフィグ</h2>
<p>矢印またはボタンの絵をクリックしてから、割り当てたいキーを押してください。
名前のないキーは登録できません。「設定する」で保存します。割り当ては次にゲームを始めたときに有効になります。</p>

<h2>操作 (初期設定)</h2>
<table>
<tr><th>動作</th><th>キー</th><th>ゲームパッド</th></tr>
<tr><td>移動 (素早く 2 回でダッシュ)</td><td>矢印キー (設定したキーも使えます)</td><td>スティック・十字キー</td></tr>
<tr><td>パンチ</td><td>テンキー <kbd>1</kbd></td><td>A</td></tr>
<tr><td>キック</td><td>テンキー <kbd>2</kbd></td><td>B</td></tr>
<tr><td>ジャンプ</td><td>パンチとキックを同時に</td><td>A と B を同時に</td></tr>
<tr><td>投げ (ふらついた・気絶した・倒れかけた敵をつかんで投げる)</td><td>テンキー <kbd>3</kbd></td><td>X</td></tr>
<tr><td>決定 / キャンセル</td><td><kbd>Enter</kbd>・<kbd>Space</kbd> / <kbd>Esc</kbd></td><td>Start / Back</td></tr>
</table>
<p>キーコンフィグで「ガード」と呼ばれる 3 番目のボタンは投げです (ガードの構えはありません)。
上を押してから 3 番目のボタンで、頭上に担いで投げます。
設定ファイルのジャンプ・投げ・ボタン6 (テンキー <kbd>4</kbd>・<kbd>5</kbd>・<kbd>6</kbd>) だけでは技は出ません。</p>
<ul>
<li>パンチ (キック) を続けて押すと 4 段まで連続技、素早く 4 回押すと連打になります。</li>
<li>下を押してからパンチで下段突き (空中では急降下突き)、キックで足払い。上を押してからキックでハイキック、パンチでアッパー。</li>
<li>下・斜め下・横とまわしてパンチで火の玉を出すアッパー、キックでスライディング。</li>
<li>横・斜め下・下・斜め下・反対の横と半円を描き、その向きのままパンチで飛び込み突き。</li>
<li>ボスを倒すと必殺技を覚えます (下・斜め下・横を 2 回まわしてキック)。</li>
</ul>
<p>ステージ中に <kbd>Esc</kbd> を押すとタイトルに戻ります。</p>

<h2>ファンクションキー</h2>
<table>
<tr><th>キー</th><th>働き</th></tr>
<tr><td><kbd>F1</kbd></td><td>半透明処理の切り替え</td></tr>
<tr><td><kbd>F2</kbd></td><td>効果音の切り替え</td></tr>
<tr><td><kbd>F3</kbd></td><td>BGM の切り替え</td></tr>
<tr><td><kbd>F4</kbd></td><td>フルスクリーンとウィンドウの切り替え</td></tr>
<tr><td><kbd>F7</kbd></td><td>フレームレート表示の切り替え</td></tr>
<tr><td><kbd>F8</kbd></td><td>ソフトウェアフリップ設定の切り替え (保存のみ)</td></tr>
<tr><td><kbd>F11</kbd></td><td>画面写真を <code>save/snap0.bmp</code>, <code>snap1.bmp</code>… に保存</td></tr>
</table>

<h2>リプレイ</h2>
<p>タイトル画面のリプレイ一覧から再生できます。コマンドラインでファイル名を渡すと、
<code>save</code> フォルダのそのリプレイを最初に再生します。再生中はパンチ・キック・3 番目のボタンを押している間早送りになり、<kbd>Enter</kbd>・<kbd>Space</kbd>・<kbd>Esc</kbd> で終わります。</p>
</body>
</html>
)";

}  // namespace

// The explicit std::string selects the text overload of WriteIfChanged, which hands the bytes on
// unchanged, so line ends stay as they are in the literal. The length is taken up to the first
// zero byte, so the page cannot contain one. No folder is made here: GenerateAll creates help/
// before it calls this function, and another caller has to do the same. An unchanged page is not
// written again.
void GenerateHelp(const std::string& root) { WriteIfChanged(root + "help/helpindex.html", std::string(kHelpPage)); }

}  // namespace datagen
