<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>Browse</name>
    <message>
        <source>Загружено строк: %1…</source>
        <translation>Lignes chargées : %1…</translation>
    </message>
    <message>
        <source>Загружено строк: %1 из %2…</source>
        <translation>Lignes chargées : %1 sur %2…</translation>
    </message>
    <message>
        <source>Загрузка остановлена, строк: %1</source>
        <translation>Chargement arrêté, lignes : %1</translation>
    </message>
    <message>
        <source>Прочитано строк: %1</source>
        <translation>Lignes lues : %1</translation>
    </message>
    <message>
        <source>Строк: %1</source>
        <translation>Lignes : %1</translation>
    </message>
    <message>
        <source>Строка ещё не прочитана</source>
        <translation>Ligne pas encore lue</translation>
    </message>
    <message>
        <source> (другой клиент менял базу во время загрузки: строки могут повторяться или отсутствовать)</source>
        <translation> (un autre client a modifié la base pendant le chargement : des lignes peuvent être répétées ou manquer)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a table name</source>
        <translation>« %1 » n’est pas un nom de table</translation>
    </message>
    <message>
        <source>The table list is not open</source>
        <translation>La liste des tables n’est pas ouverte</translation>
    </message>
</context>
<context>
    <name>Dataset</name>
    <message>
        <source>No SQL statement to run</source>
        <translation>Aucune instruction SQL à exécuter</translation>
    </message>
    <message>
        <source>Row cannot be located for updating. Some values may have been changed since it was last read.</source>
        <translation>Impossible de trouver la ligne à mettre à jour. Certaines valeurs ont peut-être été modifiées depuis sa dernière lecture.</translation>
    </message>
    <message>
        <source>The change was not saved: the connection to the database was lost while it was being committed, and the database does not hold it</source>
        <translation>La modification n’a pas été enregistrée : la connexion à la base de données a été perdue pendant la validation, et la base ne la contient pas</translation>
    </message>
    <message>
        <source>Whether the change to the row%1 was saved cannot be told: the connection to the database was lost while it was being committed. Check the row before saving it again</source>
        <translation>Impossible de savoir si la modification de la ligne%1 a été enregistrée : la connexion à la base de données a été perdue pendant la validation. Vérifiez la ligne avant de l’enregistrer à nouveau</translation>
    </message>
    <message>
        <source> with %1</source>
        <translation> avec %1</translation>
    </message>
    <message>
        <source> and </source>
        <translation> et </translation>
    </message>
    <message>
        <source>The row cannot be identified uniquely: %1 rows matched it, so nothing was changed</source>
        <translation>La ligne ne peut pas être identifiée de façon unique : %1 lignes lui correspondent, rien n’a donc été modifié</translation>
    </message>
    <message>
        <source>%1: Cannot close the connection of an open dataset</source>
        <translation>%1 : Impossible de fermer la connexion d’un ensemble de données ouvert</translation>
    </message>
    <message>
        <source>%1: Cannot change the connection string of an open dataset</source>
        <translation>%1 : Impossible de modifier la chaîne de connexion d’un ensemble de données ouvert</translation>
    </message>
    <message>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1 : Champ « %2 » introuvable</translation>
    </message>
    <message>
        <source>%1: Cannot perform this operation on an empty dataset</source>
        <translation>%1 : Impossible d’effectuer cette opération sur un ensemble de données vide</translation>
    </message>
    <message>
        <source>%1: Cannot modify a read-only dataset</source>
        <translation>%1 : Impossible de modifier un ensemble de données en lecture seule</translation>
    </message>
    <message>
        <source>%1: The row is not read yet: it is shown ahead of the load and can be changed once the load has read it</source>
        <translation>%1 : La ligne n’est pas encore lue : elle est affichée avant le chargement et pourra être modifiée une fois que le chargement l’aura lue</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>« %1 » n’est pas un entier valide</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot be modified</source>
        <translation>Le champ « %1 » ne peut pas être modifié</translation>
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
<context>
    <name>Sql</name>
    <message>
        <source>Invalid PostgreSQL address: it must not hold a user or password; type the user and password into the dialog</source>
        <translation>Adresse PostgreSQL non valide : elle ne doit contenir ni utilisateur ni mot de passe ; saisissez l’utilisateur et le mot de passe dans la boîte de dialogue</translation>
    </message>
    <message>
        <source>Invalid data source name: an ODBC data source name cannot contain &quot;%1&quot;</source>
        <translation>Nom de source de données non valide : un nom de source de données ODBC ne peut pas contenir « %1 »</translation>
    </message>
    <message>
        <source>Invalid data source name: file data sources are not supported</source>
        <translation>Nom de source de données non valide : les sources de données fichier ne sont pas prises en charge</translation>
    </message>
    <message>
        <source>Gave up after waiting %1 s for data that another session holds locked: %2</source>
        <translation>Abandon après %1 s d’attente de données verrouillées par une autre session : %2</translation>
    </message>
    <message>
        <source>The connection to the database was lost</source>
        <translation>La connexion à la base de données a été perdue</translation>
    </message>
    <message>
        <source>The database reported an error but gave no message</source>
        <translation>La base de données a signalé une erreur sans message</translation>
    </message>
    <message>
        <source>Invalid user name: an ODBC user name cannot contain &quot;%1&quot;</source>
        <translation>Nom d’utilisateur non valide : un nom d’utilisateur ODBC ne peut pas contenir « %1 »</translation>
    </message>
    <message>
        <source>Database file not found: %1</source>
        <translation>Fichier de base de données introuvable : %1</translation>
    </message>
    <message>
        <source>Invalid PostgreSQL address: unknown sslmode &quot;%1&quot;</source>
        <translation>Adresse PostgreSQL non valide : sslmode « %1 » inconnu</translation>
    </message>
    <message>
        <source>Invalid PostgreSQL address: expected postgresql://host[:port]/database</source>
        <translation>Adresse PostgreSQL non valide : forme attendue postgresql://host[:port]/database</translation>
    </message>
    <message>
        <source>The database did not answer within %1 s of connecting: %2</source>
        <translation>La base de données n’a pas répondu dans les %1 s suivant la connexion : %2</translation>
    </message>
    <message>
        <source>The %1 database driver is not installed</source>
        <translation>Le pilote de base de données %1 n’est pas installé</translation>
    </message>
    <message>
        <source>The %1 database driver is not supported</source>
        <translation>Le pilote de base de données %1 n’est pas pris en charge</translation>
    </message>
    <message>
        <source>Row %1, column %2: the ODBC driver gave a value longer than its buffer and cannot give it again whole</source>
        <translation>Ligne %1, colonne %2 : le pilote ODBC a fourni une valeur plus longue que son tampon et ne peut pas la fournir à nouveau en entier</translation>
    </message>
    <message>
        <source>The ODBC driver reported an error without a message</source>
        <translation>Le pilote ODBC a signalé une erreur sans message</translation>
    </message>
    <message>
        <source>The server sent a row of another shape than its columns</source>
        <translation>Le serveur a envoyé une ligne dont la forme ne correspond pas à ses colonnes</translation>
    </message>
    <message>
        <source>decode needs an expression, a search value and a result</source>
        <translation>decode attend une expression, une valeur recherchée et un résultat</translation>
    </message>
    <message>
        <source>No SQL statement to run</source>
        <translation>Aucune instruction SQL à exécuter</translation>
    </message>
    <message>
        <source>The ODBC driver manager cannot make a connection</source>
        <translation>Le gestionnaire de pilotes ODBC ne peut pas établir de connexion</translation>
    </message>
    <message>
        <source>The result&apos;s columns changed while the load began</source>
        <translation>Les colonnes du résultat ont changé pendant le début du chargement</translation>
    </message>
    <message>
        <source>The rows that do not fit in memory cannot be written to the temporary file: %1</source>
        <translation>Les lignes qui ne tiennent pas en mémoire ne peuvent pas être écrites dans le fichier temporaire : %1</translation>
    </message>
</context>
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
</TS>
