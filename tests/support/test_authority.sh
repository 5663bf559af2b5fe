# Sourced, not run: a certificate authority made afresh for a test or a benchmark, so that no key
# is kept in the repository.

# Makes FOLDER/authority.pem, the authority's certificate that clients trust, and
# FOLDER/haproxy.pem, a certificate it signed for localhost and 127.0.0.1 followed by its key, as
# HAProxy takes them; both valid for a day.
make_test_certificate() { # FOLDER
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 \
        -subj "/CN=Vintor test authority" -keyout "$1/authority.key" -out "$1/authority.pem" \
        2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=localhost" \
        -keyout "$1/server.key" -out "$1/server.csr" 2>/dev/null
    openssl x509 -req -in "$1/server.csr" -CA "$1/authority.pem" -CAkey "$1/authority.key" \
        -CAcreateserial -days 1 -extfile <(printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n') \
        -out "$1/server.pem" 2>/dev/null
    cat "$1/server.pem" "$1/server.key" >"$1/haproxy.pem"
}
