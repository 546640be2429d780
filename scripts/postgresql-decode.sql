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

-- without a default

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    search10 anycompatible,
    result10 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    WHEN expr IS NOT DISTINCT FROM search10 THEN result10
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    search10 anycompatible,
    result10 text,
    search11 anycompatible,
    result11 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    WHEN expr IS NOT DISTINCT FROM search10 THEN result10
    WHEN expr IS NOT DISTINCT FROM search11 THEN result11
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    search10 anycompatible,
    result10 text,
    search11 anycompatible,
    result11 text,
    search12 anycompatible,
    result12 text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    WHEN expr IS NOT DISTINCT FROM search10 THEN result10
    WHEN expr IS NOT DISTINCT FROM search11 THEN result11
    WHEN expr IS NOT DISTINCT FROM search12 THEN result12
  END
$$;

-- with a text default

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    search10 anycompatible,
    result10 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    WHEN expr IS NOT DISTINCT FROM search10 THEN result10
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    search10 anycompatible,
    result10 text,
    search11 anycompatible,
    result11 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    WHEN expr IS NOT DISTINCT FROM search10 THEN result10
    WHEN expr IS NOT DISTINCT FROM search11 THEN result11
    ELSE dflt
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    search10 anycompatible,
    result10 text,
    search11 anycompatible,
    result11 text,
    search12 anycompatible,
    result12 text,
    dflt text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    WHEN expr IS NOT DISTINCT FROM search10 THEN result10
    WHEN expr IS NOT DISTINCT FROM search11 THEN result11
    WHEN expr IS NOT DISTINCT FROM search12 THEN result12
    ELSE dflt
  END
$$;

-- with a default of any other type

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    search10 anycompatible,
    result10 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    WHEN expr IS NOT DISTINCT FROM search10 THEN result10
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    search10 anycompatible,
    result10 text,
    search11 anycompatible,
    result11 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    WHEN expr IS NOT DISTINCT FROM search10 THEN result10
    WHEN expr IS NOT DISTINCT FROM search11 THEN result11
    ELSE dflt::text
  END
$$;

CREATE OR REPLACE FUNCTION decode(
    expr anycompatible,
    search1 anycompatible,
    result1 text,
    search2 anycompatible,
    result2 text,
    search3 anycompatible,
    result3 text,
    search4 anycompatible,
    result4 text,
    search5 anycompatible,
    result5 text,
    search6 anycompatible,
    result6 text,
    search7 anycompatible,
    result7 text,
    search8 anycompatible,
    result8 text,
    search9 anycompatible,
    result9 text,
    search10 anycompatible,
    result10 text,
    search11 anycompatible,
    result11 text,
    search12 anycompatible,
    result12 text,
    dflt anyelement)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT CASE
    WHEN expr IS NOT DISTINCT FROM search1 THEN result1
    WHEN expr IS NOT DISTINCT FROM search2 THEN result2
    WHEN expr IS NOT DISTINCT FROM search3 THEN result3
    WHEN expr IS NOT DISTINCT FROM search4 THEN result4
    WHEN expr IS NOT DISTINCT FROM search5 THEN result5
    WHEN expr IS NOT DISTINCT FROM search6 THEN result6
    WHEN expr IS NOT DISTINCT FROM search7 THEN result7
    WHEN expr IS NOT DISTINCT FROM search8 THEN result8
    WHEN expr IS NOT DISTINCT FROM search9 THEN result9
    WHEN expr IS NOT DISTINCT FROM search10 THEN result10
    WHEN expr IS NOT DISTINCT FROM search11 THEN result11
    WHEN expr IS NOT DISTINCT FROM search12 THEN result12
    ELSE dflt::text
  END
$$;
