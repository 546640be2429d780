<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>Suchen &amp;nach:</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>Nur ganzes Wo&amp;rt suchen</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Aufwärts</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>A&amp;bwärts</translation>
    </message>
</context>
<context>
    <name>DictionaryCheck</name>
    <message>
        <source>Байты %1–%2 перекрывают поле %3 (байты %4–%5)</source>
        <translation>Bytes %1–%2 überlappen Feld %3 (Bytes %4–%5)</translation>
    </message>
    <message>
        <source>Пропуск %1 байт между полем %2 и этим полем</source>
        <translation>Lücke von %1 Byte zwischen Feld %2 und diesem Feld</translation>
    </message>
    <message>
        <source>Размер не задан или не целое число</source>
        <translation>Größe fehlt oder ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>Отрицательный размер %1</source>
        <translation>Negative Größe %1</translation>
    </message>
    <message>
        <source>Смещение не задано или не целое число</source>
        <translation>Versatz fehlt oder ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>Отрицательное смещение %1</source>
        <translation>Negativer Versatz %1</translation>
    </message>
    <message>
        <source>Поле с тем же именем уже описано</source>
        <translation>Ein Feld mit demselben Namen ist bereits beschrieben</translation>
    </message>
    <message>
        <source>Ключ %1: поле сегмента не описано в этой таблице</source>
        <translation>Schlüssel %1: das Feld des Segments ist in dieser Tabelle nicht beschrieben</translation>
    </message>
    <message>
        <source>Ключ %1: второй сегмент по тому же полю</source>
        <translation>Schlüssel %1: zweites Segment auf demselben Feld</translation>
    </message>
    <message>
        <source>Таблицы %1 нет в базе данных</source>
        <translation>Die Datenbank hat keine Tabelle %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать каталог базы данных: %1</source>
        <translation>Der Katalog der Datenbank konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>В таблице %1 нет такого столбца</source>
        <translation>Tabelle %1 hat keine solche Spalte</translation>
    </message>
    <message>
        <source>Столбец %1 не описан в словаре</source>
        <translation>Spalte %1 ist im Wörterbuch nicht beschrieben</translation>
    </message>
    <message>
        <source>«%1» не годится как имя таблицы</source>
        <translation>„%1“ ist kein Tabellenname</translation>
    </message>
    <message>
        <source>соединение с базой данных прервано</source>
        <translation>die Verbindung zur Datenbank ist abgebrochen</translation>
    </message>
    <message>
        <source>Нарушений описания: %1</source>
        <translation>Fehler in der Beschreibung: %1</translation>
    </message>
    <message>
        <source>Таблица</source>
        <translation>Tabelle</translation>
    </message>
    <message>
        <source>Поле</source>
        <translation>Feld</translation>
    </message>
    <message>
        <source>Нарушение</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Проверка словаря</source>
        <translation>Wörterbuch prüfen</translation>
    </message>
    <message>
        <source>Прочитано строк словаря: %1</source>
        <translation>Gelesene Zeilen des Wörterbuchs: %1</translation>
    </message>
    <message>
        <source>Проверено таблиц: %1 из %2, нарушений: %3</source>
        <translation>Geprüfte Tabellen: %1 von %2, Fehler: %3</translation>
    </message>
    <message>
        <source>(Esc прерывает)</source>
        <translation>(Esc bricht ab)</translation>
    </message>
    <message>
        <source>Проверка остановлена</source>
        <translation>Prüfung abgebrochen</translation>
    </message>
</context>
</TS>
