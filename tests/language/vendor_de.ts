<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Homepage</source>
        <translation>Zur Website</translation>
    </message>
    <message>
        <source>Purchase</source>
        <translation>Bestellen</translation>
    </message>
    <message>
        <source>opens %1 in the browser</source>
        <translation>%1 im Webbrowser öffnen</translation>
    </message>
</context>
</TS>
