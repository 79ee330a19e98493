# zarododi-cli with LibreOffice on Debian 12, for runs on a cluster (see "Large runs" in README.md):
#   docker build -t zarododi .
#   docker run --rm -v /data:/data zarododi run --library /data/lib/Tools.xlsm --macro AddTotals \
#       --source /data/in --target /data/out --subfolders --shard 1/4 --report /data/reports/shard-1.csv
FROM debian:12 AS build
WORKDIR /src
COPY . .
# The packages of the project's build, installed by the same script that ./run and ./test use.
RUN bash -c 'source tools/dependencies.sh && ensure_dependencies' \
    && cmake -S . -B /build -DCMAKE_BUILD_TYPE=Release -DZARODODI_WITH_GUI=OFF -DZARODODI_BUILD_TESTS=OFF \
    && cmake --build /build -j "$(nproc)" --target zarododi-cli \
    && install -D -m 755 /build/src/cli/zarododi-cli /usr/local/bin/zarododi-cli \
    && rm -rf /var/lib/apt/lists/*

FROM debian:12
RUN apt-get update \
    && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libreoffice-calc-nogui \
    && rm -rf /var/lib/apt/lists/*
COPY --from=build /usr/local/bin/zarododi-cli /usr/local/bin/zarododi-cli
# The data folder (history lists, library folder) of the container's user.
ENV XDG_DATA_HOME=/var/lib/zarododi
RUN mkdir -p /var/lib/zarododi/Vovarev/lib
ENTRYPOINT ["zarododi-cli"]
CMD ["--help"]
