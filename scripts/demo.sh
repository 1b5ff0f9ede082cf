# Sourced by scripts/run: runs the program against the sample marketplace on 127.0.0.1.

vantor_demo() {
    local build="$1"
    shift
    local out
    out="$(mktemp)"
    "$build/tools/vantor-sample-market" --port 0 >"$out" &
    local market=$!
    # Values fixed now: the trap runs after this function's locals are gone.
    trap "kill $market 2>/dev/null; rm -f '$out'" EXIT

    # The market prints the port it listens on once it is ready.
    local port=""
    for _ in $(seq 100); do
        port="$(head -n 1 "$out")"
        [ -n "$port" ] && break
        kill -0 "$market" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$port" ]; then
        echo "The sample marketplace did not start." >&2
        return 1
    fi

    # Two host strings for one server, so Taobao and Tmall links stay apart.
    export VANTOR_TAOBAO_HOST="127.0.0.1:$port"
    export VANTOR_TMALL_HOST="localhost:$port"
    export VANTOR_RATE_HOST="127.0.0.1:$port"
    export VANTOR_API_HOST="127.0.0.1:$port"
    export VANTOR_UPDATE_HOST="127.0.0.1:$port"
    export VANTOR_FORUM_URL="http://127.0.0.1:$port"

    echo "Sample marketplace on 127.0.0.1:$port. Click the splash, then paste one of:"
    echo "  http://127.0.0.1:$port/item.htm?id=520000000001   (Taobao)"
    echo "  http://localhost:$port/item.htm?id=530000000002   (Tmall)"
    echo "  http://127.0.0.1:$port/item.htm?id=540000000007   (Taobao, JSON rating list)"
    echo "  http://localhost:$port/item.htm?id=550000000008   (Tmall, JSON rating list)"
    echo "  http://localhost:$port/item.htm?id=550000000025   (Tmall as today: every nickname masked)"
    echo "For 连续采集 (every page of an item):"
    echo "  http://127.0.0.1:$port/item.htm?id=560000000009   (50 pages)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000010   (3 pages, then no ratings)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000011   (3 pages, then an empty list)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000012   (3 pages, then page 3 again)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000013   (refused from page 3 on)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000014   (page 2 fails twice, then answers)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000015   (comments that quote a refusal page)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000016   (page 3 always repeats page 2)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000017   (page 2 answers an empty list once)"
    echo "  http://localhost:$port/item.htm?id=580000000018   (Tmall, rating ids of 19 digits)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000026   (pages of look-alike anonymous default ratings)"
    echo "  http://127.0.0.1:$port/item.htm?id=570000000027   (run twice: a 差评 on page 1 gains a 追评 and turns 好评)"
    echo "  With 4 in the page box, 570000000010 starts past its last page."
    echo "With 评价来源 set to 评价接口(需登录) and any 登录信息 saved (the sample takes any):"
    echo "  http://127.0.0.1:$port/item.htm?id=590000000020   (30 pages through the rating API)"
    echo "  http://127.0.0.1:$port/item.htm?id=590000000021   (the API: session expired)"
    echo "  http://127.0.0.1:$port/item.htm?id=590000000022   (the API: refused from page 3 on)"
    echo "  http://127.0.0.1:$port/item.htm?id=590000000023   (the API: the token keeps failing)"
    echo "  http://127.0.0.1:$port/item.htm?id=590000000024   (the API: no item page, title from the id)"
    echo "  http://localhost:$port/item.htm?id=550000000025   (the API as today: every nickname masked)"
    echo "  http://127.0.0.1:$port/item.htm?id=590000000028   (the API: page 2 of 3 holds 19, hasNext true)"
    echo "  http://127.0.0.1:$port/item.htm?id=590000000029   (the API: page 3 always repeats page 2)"
    "$build/shell/vantor" "$@"
}
