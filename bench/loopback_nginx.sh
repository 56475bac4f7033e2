# Sourced by the benchmarks: one nginx on a free 127.0.0.1 port serving ROOT,
# with its config, pid, logs and temp folders under WORK. Sets nginx_pid and
# nginx_base; stop_nginx ends it (the caller's EXIT trap runs it). With
# ACCESS_LOG given, every request is written there as
# "METHOD URI STATUS CONNECTION BYTES_SENT".
start_nginx() {  # WORK ROOT [WORKERS] [ACCESS_LOG]
    local work=$1 root=$2 workers=${3:-1} access=${4:-} port user_line="" log_line="access_log off;"
    mkdir -p "$work/tmp"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    [ "$(id -u)" -eq 0 ] && user_line="user $(id -un);"
    if [ -n "$access" ]; then
        log_line="log_format requests '\$request_method \$uri \$status \$connection \$bytes_sent'; access_log $access requests;"
    fi
    cat >"$work/nginx.conf" <<CONF
$user_line
worker_processes $workers;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
events { worker_connections 256; }
http {
    $log_line
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    types { text/html html; }
    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 100000;
    keepalive_timeout 60s;
    server {
        listen 127.0.0.1:$port;
        root $root;
    }
}
CONF
    nginx -p "$work" -c "$work/nginx.conf" &
    nginx_pid=$!
    nginx_base="http://127.0.0.1:$port"
    for _ in $(seq 1 100); do
        curl -s -o /dev/null "$nginx_base/" && return 0
        sleep 0.05
    done
    echo "nginx did not answer on $nginx_base" >&2
    return 1
}

stop_nginx() {
    [ -n "${nginx_pid:-}" ] || return 0
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
}
