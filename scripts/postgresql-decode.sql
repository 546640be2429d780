-- Oracle-style decode(expr, search1, result1, ..., [default]) for PostgreSQL.
--
-- The dictionary's fields statement maps type codes to names with decode, and
-- PostgreSQL has no decode of that kind. Load this file once into every
-- database that dictview reads; it can be loaded again safely.
--
-- Semantics: the first search equal to the expression wins, NULL matching NULL;
-- with no match the default is returned, or NULL when there is none.
-- The result is always text.
--
-- Typing: the expression and the searches share one anycompatible type, so an
-- integer column can be compared with integer or numeric literals and a text
-- column with quoted literals. Results are text. The default comes in two
-- forms: text, which takes quoted literals and NULL, and anyelement, which
-- takes a value of any other type (such as the integer type code itself) and
-- returns it as text. A quoted literal picks the text form, because an
-- anyelement parameter cannot resolve an untyped literal on its own.
--
-- The overloads for 1 to 12 search/result pairs, each without a default, with
-- a text default and with a default of any other type, are made by one loop.

DO $generate$
DECLARE
  pairs int;
  params text;
  cases text;
  dflt record;
BEGIN
  FOR pairs IN 1..12 LOOP
    params := 'expr anycompatible';
    cases := '';
    FOR i IN 1..pairs LOOP
      params := params || format(', search%s anycompatible, result%s text', i, i);
      cases := cases || format(' WHEN expr IS NOT DISTINCT FROM search%s THEN result%s', i, i);
    END LOOP;
    FOR dflt IN
      SELECT * FROM (VALUES ('', ''), (', dflt text', ' ELSE dflt'), (', dflt anyelement', ' ELSE dflt::text'))
        AS forms(param, otherwise)
    LOOP
      EXECUTE format(
        'CREATE OR REPLACE FUNCTION decode(%s%s) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE'
        ' AS $body$ SELECT CASE%s%s END $body$',
        params, dflt.param, cases, dflt.otherwise);
    END LOOP;
  END LOOP;
END
$generate$;
