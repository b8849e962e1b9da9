<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>QMLInterface</name>
    <message>
        <source>Init...</source>
        <translation>Initialisation...</translation>
    </message>
    <message>
        <source>Starting...</source>
        <translation>Démarrage...</translation>
    </message>
    <message>
        <source>Started...</source>
        <translation>Mise à jour en cours...</translation>
    </message>
    <message>
        <source>Finished...</source>
        <translation>Terminé...</translation>
    </message>
    <message>
        <source>Canceled...</source>
        <translation>Annulé...</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Updating...</source>
        <translation>Mise à jour en cours...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
</TS>
