<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>vintor::GameLanguage</name>
    <message>
        <source>ru</source>
        <comment>the language tag of this translation</comment>
        <translation>en</translation>
    </message>
</context>
<context>
    <name>vintor::NameField</name>
    <message>
        <source>Введите ваше имя</source>
        <translation>Enter your name</translation>
    </message>
</context>
<context>
    <name>vintor::Overlay</name>
    <message>
        <source>© 2026 команда Vintor</source>
        <translation>© 2026 the Vintor team</translation>
    </message>
    <message>
        <source>уровень </source>
        <translation>level </translation>
    </message>
    <message>
        <source>уровень: </source>
        <translation>level: </translation>
    </message>
    <message>
        <source>очки: </source>
        <translation>score: </translation>
    </message>
    <message>
        <source>Вы проиграли!</source>
        <translation>Game over!</translation>
    </message>
    <message>
        <source>Ваш результат:</source>
        <translation>Your result:</translation>
    </message>
    <message>
        <source>попадания: </source>
        <translation>hits: </translation>
    </message>
    <message>
        <source>промахи: </source>
        <translation>misses: </translation>
    </message>
    <message>
        <source>пропущено: </source>
        <translation>skipped: </translation>
    </message>
    <message>
        <source>ОТПРАВИТЬ РЕЗУЛЬТАТ</source>
        <translation>SEND THE RESULT</translation>
    </message>
    <message>
        <source>ЗАФИКСИРОВАНА НЕЧЕСТНАЯ ИГРА!</source>
        <translation>UNFAIR PLAY DETECTED!</translation>
    </message>
    <message>
        <source>Начать игру</source>
        <translation>Start game</translation>
    </message>
    <message>
        <source>Об игре</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Рекорды</source>
        <translation>High scores</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Повтор: </source>
        <translation>Replay: </translation>
    </message>
</context>
<context>
    <name>vintor::PageCleaner</name>
    <message>
        <source>Показаны первые %1 строк; ещё %2 не показано.</source>
        <translation>The first %1 rows are shown; %2 more are not.</translation>
    </message>
    <message>
        <source>Страница слишком велика: её конец не показан.</source>
        <translation>The page is too large: its end is not shown.</translation>
    </message>
</context>
<context>
    <name>vintor::ReplayExchange</name>
    <message>
        <source>запись игры</source>
        <translation>game record</translation>
    </message>
    <message>
        <source>сервер прислал не запись игры</source>
        <translation>the server sent no game record</translation>
    </message>
    <message>
        <source>ссылка ведёт не на сервер рекордов</source>
        <translation>the link does not lead to the score server</translation>
    </message>
</context>
<context>
    <name>vintor::ScoreBoard</name>
    <message>
        <source>Отправить</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>запись игры не загрузилась: %1</source>
        <translation>the game record did not load: %1</translation>
    </message>
    <message>
        <source>адрес сервера «%1» не подходит: нужен вид https://хост или http://хост, можно с :порт</source>
        <translation>the server address “%1” will not do: it must look like https://host or http://host, with :port if need be</translation>
    </message>
    <message>
        <source>запись игры не показана: %1</source>
        <translation>the game record is not shown: %1</translation>
    </message>
    <message>
        <source>Запись игры загружается…</source>
        <translation>The game record is loading…</translation>
    </message>
</context>
<context>
    <name>vintor::ScorePageView</name>
    <message>
        <source>Загрузка…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>&lt;p align=&quot;center&quot;&gt;Адрес: %1&lt;/p&gt;</source>
        <translation>&lt;p align=&quot;center&quot;&gt;Address: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>страница слишком сложна для показа</source>
        <translation>the page is too complex to show</translation>
    </message>
    <message>
        <source>страница</source>
        <translation>the page</translation>
    </message>
    <message>
        <source>Таблица рекордов недоступна</source>
        <translation>The high-score table is unavailable</translation>
    </message>
    <message>
        <source>&lt;p align=&quot;center&quot;&gt;%1&lt;/p&gt;%2&lt;p align=&quot;center&quot; style=&quot;font-weight: normal&quot;&gt;Адрес сервера рекордов задаёт переменная окружения VINTOR_SCORE_SERVER, например VINTOR_SCORE_SERVER=https://scores.example, или ключ scoreServerBase в разделе [General] файла настроек %3&lt;/p&gt;</source>
        <translation>&lt;p align=&quot;center&quot;&gt;%1&lt;/p&gt;%2&lt;p align=&quot;center&quot; style=&quot;font-weight: normal&quot;&gt;The score server's address is set by the environment variable VINTOR_SCORE_SERVER, for example VINTOR_SCORE_SERVER=https://scores.example, or by the key scoreServerBase in the [General] section of the settings file %3&lt;/p&gt;</translation>
    </message>
    <message>
        <source>сервер прислал страницу сжатой, хотя сжатие не запрашивалось</source>
        <translation>the server sent the page compressed, though no compression was asked for</translation>
    </message>
    <message>
        <source>сервер переадресовал на другой адрес; переадресации не выполняются</source>
        <translation>the server redirected to another address; redirects are not followed</translation>
    </message>
</context>
<context>
    <name>vintor::failure_reasons</name>
    <message>
        <source>сервер ответил не по HTTP</source>
        <translation>the server did not answer in HTTP</translation>
    </message>
    <message>
        <source>соединение отвергнуто</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>соединение закрыто</source>
        <translation>connection closed</translation>
    </message>
    <message>
        <source>сервер не найден</source>
        <translation>server not found</translation>
    </message>
    <message>
        <source>сервер не ответил за %1 с</source>
        <translation>the server did not answer within %1 s</translation>
    </message>
    <message>
        <source>%1 не пришла целиком за %2 с</source>
        <translation>%1 did not come whole within %2 s</translation>
    </message>
    <message>
        <source>ошибка сети (код %1)</source>
        <translation>network error (code %1)</translation>
    </message>
    <message>
        <source>%1 больше %2 МБ</source>
        <translation>%1 is larger than %2 MB</translation>
    </message>
    <message>
        <source>сертификату сервера нет доверия</source>
        <translation>the server's certificate is not trusted</translation>
    </message>
    <message>
        <source>сертификат сервера просрочен или ещё не действует</source>
        <translation>the server's certificate has expired or is not valid yet</translation>
    </message>
    <message>
        <source>сертификат сервера выдан на другое имя</source>
        <translation>the server's certificate is for another name</translation>
    </message>
    <message>
        <source>%1: соединение не защищено, ничего не отправлено</source>
        <translation>%1: the connection is not secure, nothing was sent</translation>
    </message>
</context>
</TS>
