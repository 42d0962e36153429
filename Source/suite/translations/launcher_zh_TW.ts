<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>MainWindow</name>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Homepage</source>
        <extracomment>Caption on the small home page button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>首頁</translation>
    </message>
    <message>
        <source>Purchase</source>
        <extracomment>Caption on the small purchase button&apos;s picture, which leaves it about 75 pixels: keep it short</extracomment>
        <translation>購買</translation>
    </message>
    <message>
        <source>opens %1 in the browser</source>
        <extracomment>What a screen reader says of the Homepage and Purchase buttons. %1 is the web address the button opens: keep %1 in the sentence</extracomment>
        <translation>在瀏覽器中開啟 %1</translation>
    </message>
</context>
</TS>
