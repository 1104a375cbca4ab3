// Reading report definition files: one report per file, UTF-8 text, read
// line by line. Everything a report shows is in its file; this comment is
// the whole description of the format.
//
// LINES
//   [section]        starts a section; section names and keys ignore case
//   key = value      a setting or an item of the current section
//   # text           a comment (the first non-blank character is "#")
// Blank lines are skipped. In [query] every line up to the next section is
// SQL, taken as written (comments excepted).
//
// ITEMS. Lines that place something on the page take a main value, then
// attributes after ";": a bare flag ("bold") or "name=value".
//     column = TblMst_Barang.NoBrg; heading=Kode; width=25; align=center
// Write ";;" for a ";" inside a value.
//
// TEXTS may hold places filled in when the report is laid out:
//   {?1} .. {?6}       the report's parameter at that position
//   {Table.Field}      a field of the record, {Table.Field:dd/mm/yyyy} with a format
//   {Netto}            a computed field (also with ":format")
//   {count}            rows counted: group footers and [totals]
//   {sum:Netto}        a field's sum: group footers and [totals]
//   {page} {pages}     page number and page count: [title], [header], [footer]
// "{{" and "}}" write a brace. Fields can be used in [detail], [group] and
// [totals]; a group header takes them from the group's first row, a footer
// from its last.
//
// FORMATS (format=, or after ":" in a text): "text" (the default: the value
// trimmed), a number pattern of "#", "0" and "," ("#,##0": whole number,
// thousands grouped with ","), or a date pattern of dd, mm, mmmm, yy, yyyy,
// hh, mm, ss ("dd/mm/yy hh:mm"; mm after hh is minutes; any letter case).
//
// TEXT ATTRIBUTES: size=<points> (default: the report's font), bold,
// align=left|center|right, x=<mm from the left margin>, width=<mm> (default:
// up to the right margin). A text is one line; what does not fit its width
// is cut off. A text that comes out empty ("text =" alone, a parameter not
// given) still takes its line, so the lines below stay in place.
//
// FIELDS are the query's AS "..." names and the [computed] names, written
// in any letter case.
//
// SECTIONS
// [report]     page = A4 portrait | A4 landscape | A5 portrait | A5 landscape
//                     (default A4 portrait)
//              margins = 10  or  left, top, right, bottom   in mm (default 10)
//              font = 8      text size in points (default 8)
//              parameters = 1-6  or  1, 2, 3   the positions the report takes;
//                     a caller setting any other position is refused
//              selection = <formula>   the default record selection (see
//                     Formula.h), used until the caller sets another; none: all rows
//              sort = Netto desc, TblTrans_Penimbangan2.NoRecord   sorts the
//                     selected rows (asc or desc); without it rows keep the
//                     query's order
// [query]      The SQL (required). Select every column under its full name, so
//              that every part of the report, and the selection formula, finds it:
//                  SELECT TblMst_Barang.NoBrg AS "TblMst_Barang.NoBrg",
//                         TblMst_Barang.NamaBrg AS "TblMst_Barang.NamaBrg"
//                  FROM TblMst_Barang ORDER BY TblMst_Barang.NamaBrg
//              The report's fields are exactly these AS "..." names. The query
//              runs when the report is shown, printed or exported.
// [computed]   Name = expression   a field computed for each row from the
//              others: numbers, fields, + - * /, parentheses, abs(...):
//                  Netto = abs(TblTrans_Penimbangan2.Berat1 - TblTrans_Penimbangan2.Berat2)
//              Parentheses, abs() and minus signs nest at most 200 deep. A whole
//              number beyond the 64-bit range stops the run with error 6
//              ("overflow"), naming the file, the line and the field.
// [logo]       query = SELECT Logo AS "TblMisc_Logo.Logo" FROM TblMisc_Logo
//              size = 30 x 15   (mm)
//              The first column of the first row is drawn at the top left of
//              the first page, beside the title; no row or no image: no logo.
// [title]      Lines on the first page only, above the header.
// [header]     Lines on top of every page.
// [footer]     Lines at the bottom of every page. Without this section every
//              page ends with "Halaman {page} dari {pages}" on the right.
// [title], [header], [footer], [detail] and [totals] take these lines:
//              text = <text>; <text attributes>   a new line with one text
//              more = <text>; <text attributes>   another text on the same line
//                                                 (give it x= and width=)
//              rule = <points>; x=<mm>; width=<mm>  a horizontal line (0.5 pt)
//              space = <mm>                       blank space
// [columns]    The records as a table, one row each, with the column headings
//              (bold, centred, between two rules) on top of every page:
//              column = <field>; heading=<text>; width=<mm>; format=<format>;
//                       align=left|center|right; bold
//              width is required; the columns must fit between the margins.
// [detail]     Instead of [columns]: the lines above, laid out for every record
//              (a ticket, a card). A record's lines are kept on one page.
// [group]      Rows of the same value of a field, under a header line and over
//              a footer line. The rows must come in that order (query or sort).
//              Repeat the section for groups within groups, outermost first.
//              field = <field>
//              header = <text>; <text attributes>   a header line (repeatable)
//              footer = <text>; <text attributes>   a footer line (repeatable)
//              more = <text>; ...                   beside the line before
//              sums = <field>, <field>; label=<text>; bold
//                       a footer line: the label on the left, each field's
//                       sum under its column, in the column's number format
//                       (only with [columns])
//              A header is kept on the page of the group's first row.
// [totals]     Lines after the last row; also "sums = ..." as in [group].
//              With no rows the totals still show, with a count and sums of 0.
//
// Every fault (unknown section, key or attribute, a field the query does not
// select, a parameter the file does not declare, a bad format or formula)
// is an error naming the file and the line.
//
// EXAMPLE: the weighings of a period, per company.
//     # Weighings per company, newest first within each company.
//     [report]
//     page = A4 landscape
//     parameters = 1-6
//     sort = TblMst_Perusahaan.NamaPeru, TblTrans_Penimbangan2.NoRecord desc
//     [query]
//     SELECT TblTrans_Penimbangan2.NoRecord AS "TblTrans_Penimbangan2.NoRecord",
//            TblTrans_Penimbangan2.TglKeluar AS "TblTrans_Penimbangan2.TglKeluar",
//            TblTrans_Penimbangan2.Berat1 AS "TblTrans_Penimbangan2.Berat1",
//            TblTrans_Penimbangan2.Berat2 AS "TblTrans_Penimbangan2.Berat2",
//            TblMst_Perusahaan.NamaPeru AS "TblMst_Perusahaan.NamaPeru"
//     FROM TblTrans_Penimbangan2 INNER JOIN TblMst_Perusahaan
//          ON TblTrans_Penimbangan2.KodePeru = TblMst_Perusahaan.KodePeru
//     [computed]
//     Netto = abs(TblTrans_Penimbangan2.Berat1 - TblTrans_Penimbangan2.Berat2)
//     [title]
//     text = {?1}; size=12; bold
//     text = {?5}; size=14; bold; align=center
//     text = {?4}; align=center
//     [columns]
//     column = TblTrans_Penimbangan2.NoRecord; heading=No. Record; width=25; align=center
//     column = TblTrans_Penimbangan2.TglKeluar; heading=Keluar; width=30; format=dd/mm/yy hh:mm
//     column = TblTrans_Penimbangan2.Berat1; heading=Berat1; width=20; format=#,##0; align=right
//     column = TblTrans_Penimbangan2.Berat2; heading=Berat 2; width=20; format=#,##0; align=right
//     column = Netto; heading=Netto; width=20; format=#,##0; align=right
//     [group]
//     field = TblMst_Perusahaan.NamaPeru
//     header = Perusahaan : {TblMst_Perusahaan.NamaPeru}; bold
//     sums = Netto; label=Jumlah : {count}
//     [totals]
//     sums = Netto; label=Total Penimbangan : {count}; bold
#pragma once

#include "platform/reportrt/Definition.h"

#include <QString>

namespace platform::reportrt {

// Throws platform::VbError: err::CannotOpenReport for a missing or unreadable
// file, err::InvalidReport for a file that is not a valid definition.
Definition readDefinitionFile(const QString& path);
// The same from text already read; `path` is used in messages.
Definition parseDefinition(const QString& text, const QString& path);

}  // namespace platform::reportrt
