BEGIN { RS = "#"; ORS = "" }
{ gsub(/\r/, ""); sub(/^[ \t\n]+/, "") }
FNR % 2 { key = $0; next }
key != "" && !(key in seen) && n++ < 10000 { seen[key]; gsub(/\n/, "\r\n"); print key "#" $0 "#\r\n" > out }
