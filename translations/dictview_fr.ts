<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Rechercher :</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Suivant</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>Respecter la &amp;casse</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>Mot &amp;entier uniquement</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Vers le &amp;haut</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Vers le &amp;bas</translation>
    </message>
</context>
<context>
    <name>DictionaryCheck</name>
    <message>
        <source>Байты %1–%2 перекрывают поле %3 (байты %4–%5)</source>
        <translation>Les octets %1 à %2 chevauchent le champ %3 (octets %4 à %5)</translation>
    </message>
    <message>
        <source>Пропуск %1 байт между полем %2 и этим полем</source>
        <translation>Trou de %1 octets entre le champ %2 et celui-ci</translation>
    </message>
    <message>
        <source>Размер не задан или не целое число</source>
        <translation>Taille absente ou non entière</translation>
    </message>
    <message>
        <source>Отрицательный размер %1</source>
        <translation>Taille négative %1</translation>
    </message>
    <message>
        <source>Смещение не задано или не целое число</source>
        <translation>Décalage absent ou non entier</translation>
    </message>
    <message>
        <source>Отрицательное смещение %1</source>
        <translation>Décalage négatif %1</translation>
    </message>
    <message>
        <source>Поле с тем же именем уже описано</source>
        <translation>Un champ du même nom est déjà décrit</translation>
    </message>
    <message>
        <source>Ключ %1: поле сегмента не описано в этой таблице</source>
        <translation>Clé %1 : le champ du segment n’est pas décrit dans cette table</translation>
    </message>
    <message>
        <source>Ключ %1: второй сегмент по тому же полю</source>
        <translation>Clé %1 : second segment sur le même champ</translation>
    </message>
    <message>
        <source>Таблицы %1 нет в базе данных</source>
        <translation>La base de données n’a pas de table %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать каталог базы данных: %1</source>
        <translation>Impossible de lire le catalogue de la base de données : %1</translation>
    </message>
    <message>
        <source>В таблице %1 нет такого столбца</source>
        <translation>La table %1 n’a pas cette colonne</translation>
    </message>
    <message>
        <source>Столбец %1 не описан в словаре</source>
        <translation>La colonne %1 n’est pas décrite dans le dictionnaire</translation>
    </message>
    <message>
        <source>«%1» не годится как имя таблицы</source>
        <translation>« %1 » n’est pas un nom de table</translation>
    </message>
    <message>
        <source>соединение с базой данных прервано</source>
        <translation>la connexion à la base de données est interrompue</translation>
    </message>
    <message>
        <source>Нарушений описания: %1</source>
        <translation>Anomalies de description : %1</translation>
    </message>
    <message>
        <source>Таблица</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Поле</source>
        <translation>Champ</translation>
    </message>
    <message>
        <source>Нарушение</source>
        <translation>Anomalie</translation>
    </message>
    <message>
        <source>Проверка словаря</source>
        <translation>Vérification du dictionnaire</translation>
    </message>
    <message>
        <source>Прочитано строк словаря: %1</source>
        <translation>Lignes du dictionnaire lues : %1</translation>
    </message>
    <message>
        <source>Проверено таблиц: %1 из %2, нарушений: %3</source>
        <translation>Tables vérifiées : %1 sur %2, anomalies : %3</translation>
    </message>
    <message>
        <source>(Esc прерывает)</source>
        <translation>(Échap interrompt)</translation>
    </message>
    <message>
        <source>Проверка остановлена</source>
        <translation>Vérification interrompue</translation>
    </message>
</context>
</TS>
