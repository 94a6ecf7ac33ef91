#!/usr/bin/env bash
# Writes the seed inputs of the fuzz targets that have no real files to start
# from: a few valid inputs each, in the layout the target reads, so that a
# bounded run begins with the values, pictures, lists and stores the program
# meets rather than with nothing. .ci/test hands each target its folder here
# (the reader's fuzzer is seeded from the real sample tables instead).
#
# The seeds are kept with the sources; run this again after changing a
# target's input layout: bash tests/fuzz/seeds/make_seeds.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)

# seed FUZZER NAME BYTES: BYTES as printf's %b reads them (\xHH, \0 and \\).
seed() {
  mkdir -p "$here/$1"
  printf '%b' "$3" > "$here/$1/$2"
}

# A byte as a \xHH escape.
byte() { printf '\\x%02x' "$1"; }

for d in eval_fuzzer fields_text_fuzzer picture_fuzzer store_fuzzer value_text_fuzzer window_definition_fuzzer; do
  rm -rf "${here:?}/$d"
done

# ---- eval_fuzzer: a WHERE-like expression (ECHO and BIG are bound by the target)
seed eval_fuzzer arithmetic '1 + 2 * 3 - -4 / 5 % 3 + 2 ^ 3 + 0FFH - 101B + 17O ~= 1.5'
seed eval_fuzzer comparison "(5 > 4 AND NOT 3 <= 2) OR INRANGE(7, 1, 10) XOR 0 = 1 AND 'a' <> 'b'"
seed eval_fuzzer text "'Carla' & ' ' & UPPER(SUB('tannery', 1, 3)) = 'Carla TAN' AND LOWER('ABC') = 'abc'"
seed eval_fuzzer numbers "INSTRING('b', 'abc', 1, 1) + LEN(CLIP('ab  ')) + ABS(-2.5) + ROUND(3.14159, .01) + INT(9.9)"
seed eval_fuzzer dates "YEAR(DATE(3, 11, 2017)) & '/' & MONTH(75000) & '/' & DAY(75000) & ' ' & AGE(70000, 75000)"
seed eval_fuzzer bound "ECHO(CHOOSE(2, 'a', BIG(), 'c')) & LEFT(RIGHT('  xyz', 3), 2) & CHR(65) & VAL('A') & NUMERIC('12.5')"
seed eval_fuzzer unknown 'NOSUCH(1) + 1'

# ---- fields_text_fuzzer: the field list as a stored query keeps it
seed fields_text_fuzzer two 'CUS:NAME|STRING|||||1|*CUS:BORN|LONG|D||d||2|*'
seed fields_text_fuzzer marks 'CUS:CODE|LONG|||||1|*CUS:JOINED|DATE|D||d||2|*CUS:CALLAT|TIME||T||t|3|*CUS:BALANCE|DECIMAL|||||4|*CUS:NOTES|MEMO|||||5|*'
seed fields_text_fuzzer array 'ARR:SCORES[1]|SHORT|||||1|*ARR:SCORES[2]|SHORT|||||2|*ARR:ACCOUNT|GROUP|||||3|*'
seed fields_text_fuzzer short 'A|B|DDDD|TTTT|x|y| -12.9|*A|B|*'

# ---- picture_fuzzer: a picture, a NUL byte, the value (12 bytes or more are
# also read as three 32-bit numbers for DATE)
seed picture_fuzzer date-d06 '@D06\x0075000'
seed picture_fuzzer date-d17 '@D17\x0075000'
seed picture_fuzzer date-d4 '@D4.\x00\x03\x00\x00\x00\x0b\x00\x00\x00\xe1\x07\x00\x00'
seed picture_fuzzer time-t04 '@T04\x003756001'
seed picture_fuzzer time-t3 '@T3\x00450000'
seed picture_fuzzer number '@N-14.2\x00-1234.5'
seed picture_fuzzer currency '@N$9.2~ USD~\x00108.38'
seed picture_fuzzer scientific '@E12.1\x001.5e3'
seed picture_fuzzer string '@S10\x00hello world'
seed picture_fuzzer pattern '@P(###) ###-####P\x002125550100'
seed picture_fuzzer key-in '@K##-@@K\x0012-AB'

# ---- store_fuzzer: a first byte with bit 0 set and a whole QMXSETUP.TPS (the
# example's, written by the program's own store), or bit 0 clear and damage to
# the target's store of three queries: (offset high, offset low, xor) triples,
# then an optional byte that cuts the file to that many 256ths
{ printf '\x01'; cat "$top/examples/QMXSETUP.TPS"; } > "$here/.store"
mkdir -p "$here/store_fuzzer"
mv "$here/.store" "$here/store_fuzzer/example"
seed store_fuzzer intact '\x00'
seed store_fuzzer header-damage '\x00\x00\x02\xff\x00\x10\x01'
seed store_fuzzer page-damage '\x00\x02\x10\x80\x04\x00\x7f\x06\x20\x01'
seed store_fuzzer cut '\x00\x80'

# ---- value_text_fuzzer: type, digits, places, marks and date picture, time
# picture and separator, then the stored bytes (see the target for the tables)
#   types: 0 BYTE 1 SHORT 3 LONG 5 SREAL 6 REAL 7 DECIMAL 8 DATE 9 TIME
#          10 STRING 11 CSTRING 12 PSTRING 14 GROUP
#   byte 3: bit 0 date mark, bit 1 time mark, >>2 date picture
#   byte 4: %10 time picture, >>4 separator
#   pictures: 0 none 1 @D06 2 @D8 3 @D17 4 @T04 5 @T3 6 @N9.2 7 @S3 8 @E12.1
#   separators: 0 "b" 1 "" 2 "." 3 "-" 4 "_b" 5 "`"
seed value_text_fuzzer long-as-date '\x03\x00\x00\x05\x04\xf8\x24\x01\x00'
seed value_text_fuzzer long-as-time '\x03\x00\x00\x02\x22\xe1\x4f\x39\x00'
seed value_text_fuzzer long-as-both '\x03\x00\x00\x0f\x51\xe1\x4f\x39\x00'
seed value_text_fuzzer date '\x08\x00\x00\x08\x00\x0b\x03\xe1\x07'
seed value_text_fuzzer time '\x09\x00\x00\x00\x05\x00\x00\x1a\x0a'
seed value_text_fuzzer decimal '\x07\x09\x02\x00\x00\xf0\x00\x01\x25\x00'
seed value_text_fuzzer real '\x06\x00\x00\x00\x00\x7b\x14\xae\x47\xe1\x18\x5b\x40'
seed value_text_fuzzer sreal '\x05\x00\x00\x00\x00\x00\x00\xc0\x3f'
seed value_text_fuzzer short '\x01\x00\x00\x18\x00\x2e\xfb'
seed value_text_fuzzer string-with-quotes '\x0a\x00\x00\x00\x00He said "hi", 10:26,5  '
seed value_text_fuzzer cstring '\x0b\x00\x00\x00\x00Sedgebury\x00junk'
seed value_text_fuzzer pstring '\x0c\x00\x00\x00\x00\x0aCato Falls'
seed value_text_fuzzer time-arguments '\x0a\x00\x00\x00\x00450000,10:26,14'

# ---- window_definition_fuzzer: a first byte that splits the rest, a list's
# FORMAT string, then a drop list's FROM text
list_seed() {
  seed window_definition_fuzzer "$1" "$(byte ${#2})$2$3"
}
list_seed picker '90L(2)|M~Field~@s99@35L(2)|M~Type~@s19@12L(2)|M~D~@s3@12L(2)|M~T~L(3)@s3@12L(2)|M~d?~@s3@12L(2)M~t?~L(3)@s3@60L(2)|M@n-14@' ''
list_seed queries '80L(2)|M~Query Name~@s99@' 'Period|#.|Dash|#-|Underscore|#_|Comma|#`|Slash|#'
list_seed groups '10L~x~[20L~a~20L~b~](40)|M~Both~C30L~y~' '  m/dd/yy |#@D1|* dd/mm/yyyy|#@D06|  yyyy/mm/dd|#@D10'
list_seed columns '56R(2)|M~Nomor mr~L@n-14@20C(-3)~x~57L|M~CUS:PTR~' 'N/Y'
