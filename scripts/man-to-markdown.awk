# Manual page to Markdown, for the texts made from the manual pages (the
# README's BBS section, scripts/readme-bbs; the door author's guide,
# scripts/door-guide).
#   awk -v want=SECTION -f scripts/man-to-markdown.awk page   one section's body
#   awk -v want='*' -f scripts/man-to-markdown.awk page       every section after
#                                                             NAME, each a "## "
#                                                             heading
# The man macros the section may use, as Markdown: .SS a heading, .PP a
# paragraph, .TP a list item with its tag in bold, .EX/.EE an indented
# code block (.RS/.RE around it are left out), bold text as code and
# italics as emphasis. Anything else stops the script, so no text is lost
# on its way to the Markdown. With want='*' the section headings become
# sentence case ("THE CALLER" "The caller"), but for BBS, ANSI and the
# function keys.

function fail(why) {
  printf "man-to-markdown: %s:%d: %s\n", FILENAME, FNR, why > "/dev/stderr"
  failed = 1
  exit 1
}

# roff escapes other than fonts; an unknown one is an error.
function unescape(s, rest) {
  gsub(/\\e/, "\001", s)
  gsub(/\\-/, "-", s)
  gsub(/\\\(lq|\\\(rq/, "\"", s)
  gsub(/\\\(aq/, "'", s)
  gsub(/\\\(em/, "\342\200\224", s)
  gsub(/\\\(12/, "\302\275", s)
  gsub(/\\[%&]/, "", s)
  gsub(/\\ /, " ", s)
  if (index(s, "\\") > 0) fail("an escape Markdown cannot show: " s)
  gsub(/\001/, "\\", s)
  return s
}

# In-line font changes: \fB as code, \fI as emphasis, \fR and \fP back.
function fonts(s, out, c, open, i) {
  out = ""
  open = ""
  while ((i = index(s, "\\f")) > 0) {
    out = out substr(s, 1, i - 1)
    c = substr(s, i + 2, 1)
    s = substr(s, i + 3)
    if (open != "") out = out open
    open = ""
    if (c == "B") { out = out "`"; open = "`" }
    else if (c == "I") { out = out "*"; open = "*" }
    else if (c != "R" && c != "P") fail("font \\f" c)
  }
  out = out s
  if (open != "") out = out open
  return out
}

function plain(s) {
  gsub(/\\f[BIRP]/, "", s)
  return unescape(s)
}

# The arguments of a macro line, blank-separated or in double quotes.
function split_args(s, arg, n, c, quoted) {
  n = 0
  sub(/^\.[A-Za-z]+[ \t]*/, "", s)
  while (s != "") {
    sub(/^[ \t]+/, "", s)
    if (s == "") break
    if (substr(s, 1, 1) == "\"") {
      c = index(substr(s, 2), "\"")
      if (c == 0) fail("an unclosed quote")
      arg[++n] = substr(s, 2, c - 1)
      s = substr(s, c + 2)
    } else {
      c = match(s, /[ \t]/)
      if (c == 0) { arg[++n] = s; s = "" }
      else { arg[++n] = substr(s, 1, c - 1); s = substr(s, c) }
    }
  }
  return n
}

function styled(kind, text) {
  text = unescape(text)
  if (text == "") return ""
  if (kind == "B") return "`" text "`"
  if (kind == "I") return "*" text "*"
  return text
}

# .B, .I and the alternating .BR, .RB, .IR, .RI, .BI, .IB.
function font_macro(macro, line, arg, n, i, out, kinds) {
  n = split_args(line, arg)
  kinds = substr(macro, 2)
  if (length(kinds) == 1) {
    out = ""
    for (i = 1; i <= n; ++i) out = out (i > 1 ? " " : "") arg[i]
    return styled(kinds, out)
  }
  out = ""
  for (i = 1; i <= n; ++i) out = out styled(substr(kinds, 2 - i % 2, 1), arg[i])
  return out
}

function block(kind) {
  if (last != "" && !(kind == "item" && last == "item")) print ""
  last = kind
}

# A paragraph or list item, wrapped at 76 columns. A word that Markdown
# would take for a list marker or a heading never starts a line.
function flush(n, words, i, line, prefix) {
  if (text == "") return
  block(item ? "item" : "para")
  n = split(text, words, " ")
  line = item ? "- " : ""
  prefix = item ? "  " : ""
  started = 0
  for (i = 1; i <= n; ++i) {
    if (words[i] == "") continue
    if (started && length(line) + 1 + length(words[i]) > 76 && words[i] !~ /^([-+*>#=]+|[0-9]+[.)])$/) {
      print line
      line = prefix words[i]
    } else {
      line = line (started ? " " : "") words[i]
    }
    started = 1
  }
  print line
  text = ""
  item = 0
}

function add(s) { if (s != "") text = text (text == "" ? "" : " ") s }

BEGIN { inside = 0; last = ""; text = ""; item = 0; tag = 0; example = 0 }

function heading_case(s, words, n, i, w, out) {
  n = split(s, words, " ")
  out = ""
  for (i = 1; i <= n; ++i) {
    w = words[i]
    if (w !~ /^(BBS|ANSI|F[0-9]+)$/) w = (i == 1 ? substr(w, 1, 1) : tolower(substr(w, 1, 1))) tolower(substr(w, 2))
    out = out (i > 1 ? " " : "") w
  }
  return out
}

/^\.SH/ {
  n = split_args($0, arg)
  if (want == "*") {
    flush()
    t = arg[1]
    for (i = 2; i <= n; ++i) t = t " " arg[i]
    inside = t != "NAME"
    if (inside) { block("heading"); print "## " heading_case(plain(t)) }
    next
  }
  if (inside) { flush(); inside = 0; exit 0 }
  if (arg[1] == want) inside = 1
  next
}
!inside { next }
/^\.\\"/ { next }
example && /^\.EE/ { example = 0; next }
example { print ($0 == "" ? "" : "    " plain($0)); next }
/^\.SS/ { flush(); n = split_args($0, arg); t = arg[1]; for (i = 2; i <= n; ++i) t = t " " arg[i]; block("heading"); print "### " plain(t); next }
/^\.(PP|LP|P)$/ { flush(); next }
/^\.TP/ { flush(); tag = 1; next }
/^\.(RS|RE)/ { next }
/^\.EX/ { flush(); block("code"); example = 1; next }
/^\.(B|I|BR|RB|IR|RI|BI|IB)( |$)/ {
  split($0, m, " ")
  if (tag) {
    t = plain(font_macro(m[1], $0))
    gsub(/`|\*/, "", t)
    if (t !~ /[.:!?]$/) t = t "."
    tag = 0
    item = 1
    add("**" t "**")
  } else {
    add(font_macro(m[1], $0))
  }
  next
}
/^[.']/ { fail("a macro Markdown cannot show: " $0) }
{
  if (tag) fail("a list item's tag must be a font macro line")
  add(unescape(fonts($0)))
}
END {
  if (failed) exit 1
  flush()
  if (last == "") { print "man-to-markdown: no section " want " in " FILENAME > "/dev/stderr"; exit 1 }
}
